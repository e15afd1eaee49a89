// The pause notice: the pause text and nothing else. Its owner (the admin controller)
// opens and closes it; taps outside and back requests do nothing.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    dismissible: false
    refusesBack: true
    readonly property bool horizontal: App.isHorizontalLayout
    Rectangle {
        objectName: "pausedBox"
        width: Scaler.w(popup.horizontal ? 370 : 860)
        height: Scaler.h(popup.horizontal ? 120 : 300)
        radius: Scaler.r(popup.horizontal ? 20 : 50)
        color: "white"
        SizedText {
            objectName: "pausedText"
            anchors.fill: parent
            anchors.leftMargin: popup.horizontal ? Scaler.w(16) : Scaler.w(59)
            anchors.rightMargin: anchors.leftMargin
            // Two lines of k46 need a little more than the 88.5-unit inset leaves; centred, they
            // look the same.
            anchors.topMargin: popup.horizontal ? Scaler.h(8) : Scaler.h(40)
            anchors.bottomMargin: anchors.topMargin
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            value: Intl.texts.pause
            style: popup.horizontal ? ThemeTextBold.k18 : ThemeTextMedium.k46
            font.letterSpacing: popup.horizontal ? 0 : -Scaler.w(1.38)
            color: "black"
        }
    }
}
