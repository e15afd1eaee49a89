// The message of an option rule that the choices break, with a close button; the option
// popup below stays as it was.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    property string message: ""
    readonly property bool horizontal: App.isHorizontalLayout
    dismissible: false
    Rectangle {
        objectName: "optionCheckBox"
        width: Scaler.w(popup.horizontal ? 320 : 760)
        height: column.height + 2 * Scaler.h(popup.horizontal ? 24 : 60)
        radius: Scaler.r(popup.horizontal ? 20 : 40)
        color: "white"
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 2 * Scaler.w(popup.horizontal ? 24 : 60)
            spacing: Scaler.h(popup.horizontal ? 20 : 50)
            SizedText {
                objectName: "optionCheckMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: popup.message
                style: popup.horizontal ? ThemeTextMedium.k18 : ThemeTextMedium.k42
                color: "black"
            }
            PrimaryButton {
                objectName: "optionCheckClose"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Scaler.w(popup.horizontal ? 140 : 360)
                height: Scaler.h(popup.horizontal ? 48 : 120)
                borderRadius: Scaler.r(popup.horizontal ? 10 : 20)
                btnTextStyle: popup.horizontal ? ThemeTextBold.k19 : ThemeTextBold.k46
                text: Intl.texts.close
                action: function() { popup.close() }
            }
        }
    }
}
