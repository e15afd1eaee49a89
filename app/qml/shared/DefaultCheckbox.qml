// A checkbox that shows what its owner passes; a tap reports the opposite value and the
// box changes only when the owner passes the new one.
import QtQuick
import Kiosk

Rectangle {
    id: root
    property bool value: false
    property var onChangedAction: null
    signal toggled(bool next)
    readonly property bool horizontal: App.isHorizontalLayout
    width: Scaler.w(horizontal ? 28 : 70)
    height: width
    radius: Scaler.r(horizontal ? 10 : 16)
    color: value ? ThemeColor.accent : "white"
    border.width: value ? 0 : 1
    border.color: ThemeColor.grey70
    Behavior on color { ColorAnimation { duration: 200 } }
    Canvas {
        id: mark
        anchors.centerIn: parent
        width: Scaler.w(root.horizontal ? 24 : 56)
        height: width
        visible: root.value
        onPaint: {
            const c = getContext("2d")
            c.reset()
            c.strokeStyle = "white"
            c.lineWidth = width / 8
            c.lineCap = "round"
            c.beginPath()
            c.moveTo(width * 0.2, height * 0.52)
            c.lineTo(width * 0.42, height * 0.74)
            c.lineTo(width * 0.8, height * 0.3)
            c.stroke()
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (typeof root.onChangedAction === "function") root.onChangedAction(!root.value)
            root.toggled(!root.value)
        }
    }
}
