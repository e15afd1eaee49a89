// Minus, the count and plus of a basket row; the owner passes the count and the actions.
import QtQuick
import Kiosk

Row {
    id: root
    property int count: 1
    property var onPlus: null
    property var onMinus: null
    readonly property bool horizontal: App.isHorizontalLayout
    readonly property real button: Scaler.small(horizontal ? 28 : 60)
    spacing: Scaler.w(horizontal ? 8 : 16)
    component Step: Rectangle {
        id: step
        property bool plus: false
        property var action: null
        width: root.button; height: root.button
        radius: width / 2
        color: "white"
        border.width: 1
        border.color: "#9B9B9B"
        Rectangle { anchors.centerIn: parent; width: parent.width * 0.45; height: Math.max(2, parent.width * 0.07); color: "#9B9B9B" }
        Rectangle { visible: step.plus; anchors.centerIn: parent; height: parent.width * 0.45; width: Math.max(2, parent.width * 0.07); color: "#9B9B9B" }
        MouseArea { anchors.fill: parent; onClicked: if (typeof step.action === "function") step.action() }
    }
    Step { objectName: "counterMinus"; action: root.onMinus }
    SizedText {
        objectName: "counterValue"
        anchors.verticalCenter: parent.verticalCenter
        value: root.count
        style: root.horizontal ? ThemeTextSemiBold.k18 : ThemeTextSemiBold.k36
        color: "black"
    }
    Step { objectName: "counterPlus"; plus: true; action: root.onPlus }
}
