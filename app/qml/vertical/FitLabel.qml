// A button label of the vertical screens: bold 46, centred in its button, shrinking to fit
// a long translation (or one with its own line break) into the button.
import QtQuick
import Kiosk

SizedText {
    anchors.fill: parent
    anchors.leftMargin: Scaler.w(16)
    anchors.rightMargin: Scaler.w(16)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.NoWrap
    fontSizeMode: Text.Fit
    minimumPixelSize: Scaler.sp(20)
    style: ThemeTextBold.k46
}
