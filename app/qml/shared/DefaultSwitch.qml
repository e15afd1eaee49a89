// A switch that shows what its owner passes; a tap or the start of a sideways drag reports
// the opposite value.
import QtQuick
import Kiosk

Rectangle {
    id: root
    property bool value: false
    property var onChangedAction: null
    signal toggled(bool next)
    readonly property bool horizontal: App.isHorizontalLayout
    readonly property real inset: Scaler.w(horizontal ? 3 : 6)
    width: Scaler.w(horizontal ? 57 : 150)
    height: Scaler.h(horizontal ? 31 : 78)
    radius: Scaler.r(horizontal ? 19 : 39)
    color: value ? ThemeColor.accent : ThemeColor.divider
    Behavior on color { ColorAnimation { duration: 200 } }
    Rectangle {
        objectName: "switchKnob"
        height: root.height - 2 * Scaler.h(root.horizontal ? 3 : 6)
        width: height
        radius: width / 2
        color: "white"
        anchors.verticalCenter: parent.verticalCenter
        x: root.value ? root.width - width - root.inset : root.inset
        Behavior on x { NumberAnimation { duration: 200 } }
    }
    function report() {
        if (typeof onChangedAction === "function") onChangedAction(!value)
        toggled(!value)
    }
    MouseArea {
        anchors.fill: parent
        property real startX: 0
        property bool dragged: false
        onPressed: (mouse) => { startX = mouse.x; dragged = false }
        onPositionChanged: (mouse) => {
            if (!dragged && Math.abs(mouse.x - startX) > 4) { dragged = true; root.report() }
        }
        onClicked: if (!dragged) root.report()
    }
}
