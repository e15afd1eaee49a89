// A circular progress indicator: an accent arc with a stroke of 4, turning.
import QtQuick
import Kiosk

Item {
    id: root
    property real size: 48
    property color color: ThemeColor.accent
    property real strokeWidth: 4
    width: size
    height: size
    Canvas {
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = root.color
            ctx.lineWidth = root.strokeWidth
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, (Math.min(width, height) - root.strokeWidth) / 2, 0, Math.PI * 1.5)
            ctx.stroke()
        }
    }
    RotationAnimator on rotation {
        from: 0; to: 360; duration: 1000
        loops: Animation.Infinite
        running: root.visible
    }
}
