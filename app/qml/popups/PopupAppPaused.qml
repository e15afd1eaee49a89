// Shown while the back office has paused the kiosk: the pause message and no way to close
// it; the pause check closes it when the kiosk runs again.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    Rectangle {
        objectName: "pausedMessage"
        width: Scaler.w(860)
        height: Scaler.h(420)
        radius: Scaler.r(50)
        color: "white"
        Text {
            anchors.centerIn: parent
            width: Scaler.w(760)
            text: Intl.texts.pause
            font.family: ThemeTextMedium.family
            font.pixelSize: Scaler.sp(40)
            color: "black"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
