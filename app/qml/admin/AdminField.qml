// inputHelper: one labelled field of the admin tabs. Read-only fields are grey with the
// hint "-" when empty; editable ones (order numbers) report every edit. A field with a
// `padField` ("start" or "last") opens the order-number pad on a tap and shows it under
// itself while the pad types into it.
import QtQuick
import Kiosk

Column {
    id: root
    property string label: ""
    property string value: ""
    property bool large: false
    property bool editable: false
    property real fieldWidth: Scaler.w(large ? 474 : 300)
    property string padField: ""
    readonly property bool padOpen: padField !== "" && AdminScreens.orderNumberKeyboardField === padField
    signal edited(string text)
    function openPad() { if (root.padField !== "") AdminScreens.openOrderNumberKeyboard(root.padField) }
    spacing: Scaler.h(large ? 14 : 6)
    width: fieldWidth

    SizedText {
        width: root.fieldWidth
        elide: Text.ElideRight
        maximumLineCount: 1
        style: root.large ? ThemeTextMedium.k32 : ThemeTextMedium.k16
        color: ThemeColor.darkText
        value: root.label
    }
    Loader {
        sourceComponent: root.large ? verticalField : horizontalField
    }
    Component {
        id: horizontalField
        Customtextfildwidget {
            objectName: "field_" + root.objectName
            width: root.fieldWidth
            isDisabled: !root.editable
            fillColor: root.editable ? "white" : "#F1F1F1"
            keyboardType: root.editable ? Qt.ImhDigitsOnly : Qt.ImhNone
            label: root.editable ? "" : "-"
            text: root.value
            onTap: root.openPad
            Component.onCompleted: {
                const field = children[0]
                field.textEdited.connect(function() { root.edited(field.text) })
            }
        }
    }
    Component {
        id: verticalField
        Customk21vtextfildwidget {
            objectName: "field_" + root.objectName
            width: root.fieldWidth
            isDisabled: !root.editable
            bgColor: root.editable ? "white" : "#F1F1F1"
            keyboardType: root.editable ? Qt.ImhDigitsOnly : Qt.ImhNone
            label: root.editable ? "" : "-"
            text: root.value
            onTap: root.openPad
            Component.onCompleted: {
                const field = children[0]
                field.textEdited.connect(function() { root.edited(field.text) })
            }
        }
    }
    Loader {
        objectName: "pad_" + root.objectName
        active: root.padOpen
        z: 1
        sourceComponent: root.large ? verticalPad : horizontalPad
    }
    Component {
        id: horizontalPad
        CustomKeyboard {
            controller: AdminScreens.orderNumberKeyboard
            numbersOnly: true
            onClose: function() { AdminScreens.closeOrderNumberKeyboard() }
        }
    }
    Component {
        id: verticalPad
        Customk21vKeyboard {
            model: AdminScreens.orderNumberKeyboard
            numbersOnly: true
            showShift: false
            elevationLevel: 1
            closeAction: function() { AdminScreens.closeOrderNumberKeyboard() }
        }
    }
}
