// The login-error popup of the start-up: the login error text and a button that closes it.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    Rectangle {
        width: Scaler.w(860)
        objectName: "loginErrorBox"
        // 620 units fit the tall layout; the 600-unit horizontal one keeps a margin.
        height: Math.min(Scaler.h(620), Scaler.h(Scaler.designHeight - 40))
        radius: Scaler.r(50)
        color: "white"
        Column {
            anchors.centerIn: parent
            spacing: Scaler.h(40)
            Text {
                width: Scaler.w(760)
                text: Intl.texts.loginError
                font.family: ThemeTextMedium.family
                font.pixelSize: Scaler.sp(46)
                color: "black"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
            }
            PrimaryButton {
                objectName: "loginErrorCheck"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Intl.texts.check
                width: Scaler.w(700); height: Scaler.h(130)
                borderRadius: Scaler.r(20)
                action: function() { App.router.pop() }
            }
        }
    }
}
