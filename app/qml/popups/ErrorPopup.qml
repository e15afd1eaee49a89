// The shared error popup: title, message and an "Ok" button that closes it, sized for the
// layout's screen.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    property string title: "Error"
    property string message: ""
    readonly property bool horizontal: App.isHorizontalLayout
    Rectangle {
        objectName: "errorBox"
        readonly property real pad: Scaler.w(popup.horizontal ? 24 : 60)
        width: Math.max(Scaler.w(popup.horizontal ? 360 : 860), column.width + 2 * pad)
        height: column.height + 2 * pad
        radius: Scaler.r(popup.horizontal ? 12 : 50)
        color: "white"
        Column {
            id: column
            anchors.centerIn: parent
            spacing: Scaler.h(popup.horizontal ? 16 : 40)
            SizedText { value: popup.title; style: popup.horizontal ? ThemeTextBold.k24 : ThemeTextBold.k46 }
            SizedText {
                objectName: "errorMessage"
                value: popup.message
                style: popup.horizontal ? ThemeTextRegular.k20 : ThemeTextRegular.k38
                wrapMode: Text.Wrap
                width: Math.min(implicitWidth, Scaler.w(popup.horizontal ? 600 : 740))
            }
            PrimaryButton {
                objectName: "errorOk"
                anchors.right: parent.right
                text: "Ok"
                buttonType: ButtonType.Link
                btnTextColor: ThemeColor.accent
                btnTextStyle: popup.horizontal ? ThemeTextBold.k19 : ThemeTextBold.k40
                width: Scaler.w(popup.horizontal ? 80 : 240)
                height: Scaler.h(popup.horizontal ? 40 : 110)
                action: function() { popup.close() }
            }
        }
    }
}
