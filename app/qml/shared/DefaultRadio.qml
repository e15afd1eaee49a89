// A radio that shows what its owner passes; a tap reports the opposite value (a selected
// radio reports false).
import QtQuick
import Kiosk

Rectangle {
    id: root
    property bool value: false
    property var onChangedAction: null
    signal toggled(bool next)
    readonly property bool horizontal: App.isHorizontalLayout
    width: Scaler.small(horizontal ? 28 : 70)
    height: width
    radius: width / 2
    color: "white"
    border.width: 1
    border.color: ThemeColor.grey70
    Rectangle {
        objectName: "radioDot"
        anchors.centerIn: parent
        width: Scaler.small(root.horizontal ? 20 : 52)
        height: width
        radius: width / 2
        color: ThemeColor.accent
        opacity: root.value ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (typeof root.onChangedAction === "function") root.onChangedAction(!root.value)
            root.toggled(!root.value)
        }
    }
}
