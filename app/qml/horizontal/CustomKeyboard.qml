// The 10-inch on-screen keyboard: digits and upper-case letters on a grey panel, an up-arrow
// that does nothing, backspace, and a close button beside the panel; or, `numbersOnly`, the
// numbers-only pad of a pad model (its digit row ends with a backspace key), three keys to a
// line. It has its model build the key views when it starts and drop them when it goes, so
// each key shows once.
import QtQuick
import Kiosk

Row {
    id: root
    property var controller: null
    property var onClose: null
    property bool numbersOnly: false
    readonly property bool ready: !!controller && controller.isInitialised
    Component.onCompleted: if (controller) controller.onInit()
    Component.onDestruction: if (controller) controller.dispose()

    component Key: Rectangle {
        id: key
        property string label: ""
        property bool pad: false
        objectName: "key_" + label
        width: Scaler.w(pad ? 64 : 30)
        height: Scaler.h(43)
        radius: Scaler.r(8)
        color: "white"
        SizedText {
            anchors.centerIn: parent
            value: key.label
            style: ThemeTextRegular.k22
            color: "black"
            wrapMode: Text.NoWrap
        }
        MouseArea { anchors.fill: parent; onClicked: if (root.controller) root.controller.onCharPress(key.label) }
    }
    component KeyRow: Row {
        property var keys: []
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        spacing: Scaler.w(2)
        Repeater {
            model: parent.keys
            Key { required property var modelData; label: modelData && modelData.text !== undefined ? modelData.text : String(modelData) }
        }
    }

    Item { width: root.ready ? Scaler.w(30) : 0; height: 1 }
    component BackKey: Rectangle {
        objectName: "backspaceKey"
        width: Scaler.w(46); height: Scaler.h(43)
        radius: Scaler.r(10)
        color: "#5C5C5C"
        Image {
            anchors.centerIn: parent
            height: Scaler.h(26); width: height
            source: "qrc:/qt/qml/Kiosk/assets/images/backspace.svg"
            sourceSize.height: height
        }
        MouseArea { anchors.fill: parent; onClicked: if (root.controller) root.controller.onBackspacePress() }
    }

    Rectangle {
        objectName: "keyPanel"
        visible: root.ready
        width: root.numbersOnly ? pad.width + Scaler.w(12) : Scaler.w(330)
        height: root.numbersOnly ? pad.height + Scaler.h(12) : Scaler.h(186)
        radius: Scaler.r(10)
        color: "#D8D8D8"
        Grid {
            id: pad
            visible: root.numbersOnly
            anchors.centerIn: parent
            columns: 3
            spacing: Scaler.w(3)
            Repeater {
                model: root.numbersOnly && root.ready ? root.controller.digitKeys : []
                Item {
                    required property var modelData
                    readonly property bool back: !!modelData && modelData.kind === "backspace"
                    width: Scaler.w(64); height: Scaler.h(43)
                    Key { visible: !parent.back; pad: true; label: parent.back ? "" : String(parent.modelData.text) }
                    BackKey { visible: parent.back; width: parent.width }
                }
            }
        }
        Column {
            id: rows
            visible: !root.numbersOnly
            anchors.horizontalCenter: parent.horizontalCenter
            y: Scaler.h(2)
            spacing: Scaler.h(2)
            Item { width: 1; height: 0 }
            KeyRow { objectName: "digitRow"; keys: root.ready ? root.controller.digitKeys : [] }
            KeyRow { objectName: "topRow"; keys: root.ready ? root.controller.topKeys : [] }
            KeyRow { objectName: "middleRow"; keys: root.ready ? root.controller.middleKeys : [] }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Scaler.w(2)
                Item { width: Scaler.w(3); height: 1 }
                Rectangle {
                    objectName: "shiftKey"
                    width: Scaler.w(46); height: Scaler.h(43)
                    radius: Scaler.r(10)
                    color: "white"
                    Image {
                        anchors.centerIn: parent
                        height: Scaler.h(30); width: height
                        source: "qrc:/qt/qml/Kiosk/assets/images/arrow_up.svg"
                        sourceSize.height: height
                    }
                    MouseArea { anchors.fill: parent }  // upper case only: no action
                }
                KeyRow { objectName: "bottomRow"; anchors.horizontalCenter: undefined; keys: root.ready ? root.controller.bottomKeys : [] }
                BackKey {}
            }
        }
    }
    Column {
        visible: root.ready
        Item { width: 1; height: Scaler.h(10) }
        Item {
            objectName: "keyboardClose"
            width: Scaler.small(36); height: width
            Rectangle { anchors.fill: parent; radius: Scaler.r(10); color: "#8B8B8B" }
            Rectangle { width: parent.width / 2; height: parent.height; color: "#8B8B8B" }  // square left corners
            Image {
                anchors.centerIn: parent
                width: parent.width * 0.6; height: width
                source: "qrc:/qt/qml/Kiosk/assets/images/close_white.svg"
                sourceSize.width: width
            }
            MouseArea { anchors.fill: parent; onClicked: if (typeof root.onClose === "function") root.onClose() }
        }
    }
}
