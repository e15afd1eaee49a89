// The text field of the vertical login and admin pages: hint in `hintstyle`, filled, a
// 2-unit outline with radius 14, grey text while disabled; `onTap` runs on every tap, also
// while disabled; validated by the required-field rule.
import QtQuick
import QtQuick.Controls
import Kiosk
import "FieldRules.js" as Rules

Item {
    id: root
    property string label: ""
    property alias text: field.text
    property bool isDisabled: false
    property color bgColor: "white"
    property var contentPadding: null   // {left, top, right, bottom} in screen units
    property var hintstyle: null
    property color hintColor: "#A7A7A7"
    property bool isPassword: false
    property var isRequired: false
    property int keyboardType: Qt.ImhNone
    property var onTap: null
    property var validator: null
    property string errorText: ""
    readonly property var activeValidator: Rules.validatorFor(isDisabled, isRequired, validator)
    readonly property color textColor: field.color
    width: Scaler.w(700)
    height: Scaler.h(110)

    function validate() {
        const message = activeValidator ? activeValidator(field.text) : null
        errorText = message ? message : ""
        return !message
    }

    TextField {
        id: field
        objectName: "field"
        anchors.fill: parent
        readOnly: root.isDisabled
        echoMode: root.isPassword ? TextInput.Password : TextInput.Normal
        inputMethodHints: root.keyboardType
        // With a hint style of its own the hint is drawn below, in that style.
        placeholderText: root.hintstyle ? "" : root.label
        placeholderTextColor: root.hintColor
        leftPadding: root.contentPadding ? root.contentPadding.left : Scaler.w(32)
        rightPadding: root.contentPadding ? root.contentPadding.right : Scaler.w(16)
        topPadding: root.contentPadding ? root.contentPadding.top : 0
        bottomPadding: root.contentPadding ? root.contentPadding.bottom : Scaler.h(37)
        verticalAlignment: TextInput.AlignBottom
        font.family: ThemeTextMedium.family
        font.weight: 500
        font.pixelSize: Scaler.sp(34)
        color: root.isDisabled ? "#8B8B8B" : "black"
        background: Rectangle {
            color: root.bgColor
            radius: Scaler.r(14)
            border.width: Scaler.w(2)
            border.color: field.activeFocus ? ThemeColor.accent : (root.errorText !== "" ? "#D32F2F" : "#D1D1D1")
        }
        HoverHandler { cursorShape: root.isDisabled ? Qt.ForbiddenCursor : Qt.IBeamCursor }
        TapHandler { onTapped: if (typeof root.onTap === "function") root.onTap() }
        SizedText {
            objectName: "fieldHint"
            visible: root.hintstyle !== null && field.text === "" && field.preeditText === ""
            x: field.leftPadding
            width: field.width - field.leftPadding - field.rightPadding
            height: field.height - field.topPadding - field.bottomPadding
            y: field.topPadding
            verticalAlignment: Text.AlignBottom
            elide: Text.ElideRight
            maximumLineCount: 1
            value: root.label
            style: root.hintstyle
            color: root.hintColor
        }
    }
    Text {
        objectName: "fieldError"
        visible: root.errorText !== ""
        text: root.errorText
        anchors.top: parent.bottom
        anchors.topMargin: 4
        color: "#D32F2F"
        font.family: ThemeTextRegular.family
        font.pixelSize: Scaler.sp(24)
    }
}
