// The text field of the horizontal admin pages: hint from the label, filled, never hidden,
// never validated; read-only while disabled; `onTap` runs on every tap.
import QtQuick
import QtQuick.Controls
import Kiosk

Item {
    id: root
    property string label: ""
    property alias text: field.text
    property bool isDisabled: false
    property color fillColor: "white"
    property int keyboardType: Qt.ImhNone
    property var onTap: null
    readonly property var activeValidator: null
    width: Scaler.w(300)
    height: Scaler.h(44)
    function validate() { return true }

    TextField {
        id: field
        objectName: "field"
        anchors.fill: parent
        readOnly: root.isDisabled
        inputMethodHints: root.keyboardType
        placeholderText: root.label
        leftPadding: Scaler.w(16)
        bottomPadding: Scaler.h(15)
        topPadding: 0
        verticalAlignment: TextInput.AlignBottom
        font.family: ThemeTextMedium.family
        font.weight: 500
        font.pixelSize: Scaler.sp(16)
        background: Rectangle {
            color: root.fillColor
            radius: Scaler.r(8)
            border.width: Math.max(1, Scaler.w(1))
            border.color: field.activeFocus ? ThemeColor.accent : "#D1D1D1"
        }
        HoverHandler { cursorShape: root.isDisabled ? Qt.ForbiddenCursor : Qt.IBeamCursor }
        TapHandler { onTapped: if (typeof root.onTap === "function") root.onTap() }
    }
}
