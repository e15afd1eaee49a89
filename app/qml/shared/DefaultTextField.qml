// The text field of the horizontal login and returns pages. Read-only while `disableAll`
// (then filled with `bgColor`), still reacting to taps; validated only when required and
// editable.
import QtQuick
import QtQuick.Controls
import Kiosk
import "FieldRules.js" as Rules

Item {
    id: root
    property string label: ""
    property alias text: field.text
    property bool disableAll: false
    property color bgColor: ThemeColor.accent
    property bool isPassword: false
    property var isRequired: false
    property var onTap: null
    property var validator: null
    property string errorText: ""
    readonly property var activeValidator: Rules.validatorFor(disableAll, isRequired, validator)
    readonly property bool focused: field.activeFocus
    width: Scaler.w(300)
    height: Scaler.h(50)

    // Runs the field's validator; true when it accepts the text (or there is none).
    function validate() {
        const message = activeValidator ? activeValidator(field.text) : null
        errorText = message ? message : ""
        return !message
    }

    TextField {
        id: field
        objectName: "field"
        anchors.fill: parent
        readOnly: root.disableAll
        echoMode: root.isPassword ? TextInput.Password : TextInput.Normal
        placeholderText: root.label
        placeholderTextColor: "#A7A7A7"
        font.family: ThemeTextMedium.family
        font.weight: 500
        font.pixelSize: Scaler.sp(18)
        color: "black"
        background: Rectangle {
            color: root.disableAll ? root.bgColor : "transparent"
            border.width: 1
            border.color: field.activeFocus ? ThemeColor.accent : (root.errorText !== "" ? "#D32F2F" : "#D1D1D1")
        }
        HoverHandler { cursorShape: root.disableAll ? Qt.ForbiddenCursor : Qt.IBeamCursor }
        TapHandler { onTapped: if (typeof root.onTap === "function") root.onTap() }
    }
    Text {
        objectName: "fieldError"
        visible: root.errorText !== ""
        text: root.errorText
        anchors.top: parent.bottom
        anchors.topMargin: 2
        color: "#D32F2F"
        font.family: ThemeTextRegular.family
        font.pixelSize: Scaler.sp(12)
    }
}
