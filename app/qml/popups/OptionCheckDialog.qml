// Why the chosen options cannot be added: the message and a close button. A tap outside
// closes it too.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    property string message: ""
    Rectangle {
        objectName: "optionCheckBox"
        width: Math.max(Scaler.w(App.isHorizontalLayout ? 360 : 700), column.width + 48)
        height: column.height + 48
        radius: 12
        color: "white"
        Column {
            id: column
            anchors.centerIn: parent
            spacing: 16
            Text {
                objectName: "optionCheckMessage"
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: popup.message
                font: App.isHorizontalLayout ? ThemeTextBold.k20 : ThemeTextBold.k34
                wrapMode: Text.Wrap
                width: Math.min(implicitWidth, Scaler.w(App.isHorizontalLayout ? 600 : 900))
            }
            PrimaryButton {
                objectName: "optionCheckClose"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Intl.texts.close
                width: Scaler.w(App.isHorizontalLayout ? 160 : 300)
                height: Scaler.h(App.isHorizontalLayout ? 40 : 80)
                action: function() { App.router.pop() }
            }
        }
    }
}
