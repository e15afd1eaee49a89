// The vertical quantity counter: minus, the count, plus in a white pill. It has no limits of
// its own: every press runs its action, which decides.
import QtQuick
import Kiosk

Rectangle {
    id: counter
    property string count: "1"
    property var increaseAction: null
    property var decreaseAction: null
    property bool compact: false
    readonly property real slot: Scaler.w(compact ? 65 : 90)
    width: 2 * slot + Scaler.w(110) + Scaler.w(compact ? 24 : 40)
    height: Scaler.h(compact ? 88 : 106)
    radius: height / 2
    color: "white"
    border.width: 1
    border.color: ThemeColor.divider

    component StepButton: Item {
        property string kind: "plus"
        property var action: null
        width: counter.slot
        height: counter.height
        VIcon {
            anchors.centerIn: parent
            width: Scaler.small(counter.compact ? 42 : 54)
            height: width
            kind: parent.kind
            color: ThemeColor.grey8B
            stroke: Math.max(2, width / 9)
        }
        MouseArea { anchors.fill: parent; onClicked: if (typeof parent.action === "function") parent.action() }
    }

    Row {
        anchors.centerIn: parent
        StepButton { objectName: "counterMinus"; kind: "minus"; action: counter.decreaseAction }
        SizedText {
            objectName: "counterValue"
            width: Scaler.w(110)
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.NoWrap
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Scaler.sp(20)
            value: counter.count
            style: ThemeTextSemiBold.k57
            color: "black"
        }
        StepButton { objectName: "counterPlus"; kind: "plus"; action: counter.increaseAction }
    }
}
