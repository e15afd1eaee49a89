// The spinning image of a busy button: the loading outline in `color`, exactly `size`
// screen units high (callers pass an already scaled value), one turn every two seconds.
import QtQuick
import Kiosk

TintedSvg {
    id: root
    property real size: 24
    width: size
    height: size
    color: ThemeColor.accent
    source: "qrc:/qt/qml/Kiosk/assets/icons/svg/loading_outline.svg"

    RotationAnimator on rotation {
        from: 0; to: 360; duration: 2000
        loops: Animation.Infinite
        running: root.visible
    }
}
