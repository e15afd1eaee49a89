// The shared error popup: title, message and an "Ok" button that closes it.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    property string title: "Error"
    property string message: ""
    Rectangle {
        width: Math.max(Scaler.w(360), column.width + 48)
        height: column.height + 48
        radius: 12
        color: "white"
        Column {
            id: column
            anchors.centerIn: parent
            spacing: 16
            Text { text: popup.title; font: ThemeTextBold.k24 }
            Text { text: popup.message; font: ThemeTextRegular.k20; wrapMode: Text.Wrap; width: Math.min(implicitWidth, Scaler.w(600)) }
            PrimaryButton {
                objectName: "errorOk"
                anchors.right: parent.right
                text: "Ok"
                buttonType: ButtonType.Link
                btnTextColor: ThemeColor.accent
                width: 80; height: 40
                action: function() { popup.close() }
            }
        }
    }
}
