// The vertical on-screen keyboard over a keyboard model: the full keyboard (digits, letters,
// optional shift, backspace) or the numbers-only pad, with a close button at its right.
// The model builds its keys when the keyboard starts and clears them when it ends; until
// they are built the keyboard draws nothing.
import QtQuick
import Kiosk

Item {
    id: keyboard
    property var model: null
    property var closeAction: null
    property bool showShift: true
    property int elevationLevel: 0
    property bool numbersOnly: false

    readonly property bool built: model !== null && model !== undefined && model.isInitialised === true && model.digitKeys.length > 0
    // The model's built keys, row by row: maps {"kind": "char", "text"} or the numbers-only
    // backspace {"kind": "backspace", …}.
    readonly property var rows: built ? [model.digitKeys, model.topKeys, model.middleKeys, model.bottomKeys] : []
    function labelOf(key) { return key && key.text !== undefined ? String(key.text) : "" }
    function isBackspace(key) { return key && key.kind === "backspace" }
    readonly property real keyGap: Scaler.w(3.6)
    readonly property real lineGap: Scaler.h(7)

    implicitWidth: panel.width + closeButton.width
    implicitHeight: panel.height + Scaler.h(20)
    width: implicitWidth
    height: implicitHeight

    Component.onCompleted: if (model) model.onInit()
    Component.onDestruction: if (model) model.dispose()

    function press(label) { if (model) model.onCharPress(label) }
    function backspace() { if (model) model.onBackspacePress() }
    function toggleShift() {
        if (!model) return
        model.shift()
        model.dispose()
        model.onInit()
    }

    component Key: Rectangle {
        id: key
        property string label: ""
        property bool pad: false
        objectName: "key:" + label
        width: Scaler.w(pad ? 150 : 75)
        height: Scaler.h(pad ? 100 : 107)
        radius: Scaler.r(14)
        color: keyArea.pressed ? "#E6E6E6" : "white"
        SizedText {
            anchors.centerIn: parent
            value: key.label
            style: ThemeTextRegular.k54
            color: "black"
        }
        MouseArea { id: keyArea; anchors.fill: parent; onClicked: keyboard.press(key.label) }
    }

    component BackKey: Rectangle {
        objectName: "keyBackspace"
        radius: Scaler.r(14)
        color: ThemeColor.darkText
        VIcon { anchors.centerIn: parent; kind: "back"; width: Scaler.small(48); height: width; color: "white" }
        MouseArea { anchors.fill: parent; onClicked: keyboard.backspace() }
    }

    Rectangle {
        id: panel
        objectName: "keyboardPanel"
        visible: keyboard.built
        width: Scaler.w(keyboard.numbersOnly ? 500 : 814)
        height: Scaler.h(keyboard.numbersOnly ? 450 : 476)
        radius: Scaler.r(20)
        color: "#E9E9E9"
        border.width: keyboard.elevationLevel > 0 ? 1 : 0
        border.color: "#C8C8C8"

        Column {
            visible: !keyboard.numbersOnly
            anchors.top: parent.top
            anchors.topMargin: Scaler.h(8)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: keyboard.lineGap
            Repeater {
                model: keyboard.numbersOnly ? [] : Math.min(3, keyboard.rows.length)
                Row {
                    required property int index
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: keyboard.keyGap
                    Repeater {
                        model: keyboard.rows[index]
                        Key { required property var modelData; label: keyboard.labelOf(modelData) }
                    }
                }
            }
            Row {
                spacing: keyboard.keyGap
                visible: keyboard.rows.length > 3
                Item { width: Scaler.w(keyboard.showShift ? 10 : 164) - keyboard.keyGap; height: 1 }
                Rectangle {
                    objectName: "keyShift"
                    visible: keyboard.showShift
                    width: Scaler.w(115); height: Scaler.h(107)
                    radius: Scaler.r(14)
                    readonly property bool on: keyboard.built && keyboard.model.isUpperCase === true
                    color: on ? ThemeColor.darkText : "white"
                    VIcon {
                        anchors.centerIn: parent
                        width: Scaler.small(52); height: width
                        kind: parent.on ? "shiftOutline" : "shiftFilled"
                        color: parent.on ? "white" : ThemeColor.darkText
                    }
                    MouseArea { anchors.fill: parent; onClicked: keyboard.toggleShift() }
                }
                Repeater {
                    model: keyboard.rows.length > 3 ? keyboard.rows[3] : []
                    Key { required property var modelData; label: keyboard.labelOf(modelData) }
                }
                BackKey { width: Scaler.w(128); height: Scaler.h(106) }
            }
        }

        Flow {
            visible: keyboard.numbersOnly
            anchors.centerIn: parent
            width: 3 * Scaler.w(150) + 2 * keyboard.keyGap + 1
            spacing: keyboard.keyGap
            // Only the digit row, wrapped three to a line; lines are further apart than keys.
            Repeater {
                model: keyboard.numbersOnly && keyboard.rows.length > 0 ? keyboard.rows[0] : []
                Item {
                    required property var modelData
                    required property int index
                    width: Scaler.w(150)
                    height: Scaler.h(100) + (index < 9 ? keyboard.lineGap - keyboard.keyGap : 0)
                    Key { visible: !keyboard.isBackspace(parent.modelData); label: keyboard.labelOf(parent.modelData); pad: true }
                    BackKey { visible: keyboard.isBackspace(parent.modelData); width: Scaler.w(150); height: Scaler.h(100) }
                }
            }
        }
    }

    Rectangle {
        id: closeButton
        objectName: "keyboardClose"
        visible: keyboard.built
        anchors.left: panel.right
        anchors.top: panel.top
        anchors.topMargin: Scaler.h(20)
        width: Scaler.w(80)
        height: Scaler.h(80)
        color: ThemeColor.darkText
        radius: Scaler.r(20)
        // Square on the panel's side, curved on the right.
        Rectangle { width: parent.radius; height: parent.height; color: parent.color }
        VIcon { anchors.centerIn: parent; kind: "close"; width: Scaler.small(40); height: width; color: "white" }
        MouseArea {
            anchors.fill: parent
            onClicked: if (typeof keyboard.closeAction === "function") keyboard.closeAction()
        }
    }
}
