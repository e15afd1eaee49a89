// The horizontal kiosk-settings tab, in two scrolling columns.
import QtQuick
import Kiosk

Flickable {
    id: tab
    objectName: "AdminInfoSettingsTab2"
    contentWidth: width
    contentHeight: columns.height + 2 * Scaler.h(20)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    readonly property real columnWidth: Scaler.w(440)
    // The order-number pad belongs to this tab's fields.
    Component.onDestruction: AdminScreens.closeOrderNumberKeyboard()

    Row {
        id: columns
        y: Scaler.h(20)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Scaler.w(40)
        Column {
            width: tab.columnWidth
            spacing: Scaler.h(14)
            AdminReturnTimeRadios { width: tab.columnWidth }
            AdminField {
                objectName: "orderStartNumber"
                fieldWidth: tab.columnWidth
                editable: true
                label: Intl.texts.orderStartNumber
                value: AdminScreens.orderStartNumber
                padField: "start"
                onEdited: function(text) { AdminScreens.orderStartNumber = text }
            }
            AdminField {
                objectName: "receiptPrinters"
                fieldWidth: tab.columnWidth
                label: Intl.texts.receiptPrinters
                value: AdminScreens.receiptPrinter
            }
            AdminLanguageBox { width: tab.columnWidth }
        }
        Column {
            width: tab.columnWidth
            spacing: Scaler.h(14)
            Column {
                spacing: Scaler.h(8)
                AdminCaption { width: tab.columnWidth; value: Intl.texts.screenRatio }
                DefaultDropdown {
                    objectName: "screenRatio"
                    faceWidth: tab.columnWidth
                    faceHeight: Scaler.h(44)
                    items: AdminScreens.deviceSizeNames
                    value: AdminScreens.deviceSizeName
                    onChanged1Action: function(position) { AdminScreens.changeAppSize(position) }
                }
            }
            AdminField {
                objectName: "orderLastNumber"
                fieldWidth: tab.columnWidth
                editable: true
                label: Intl.texts.orderLastNumber
                value: AdminScreens.orderLastNumber
                padField: "last"
                onEdited: function(text) { AdminScreens.orderLastNumber = text }
            }
            Column {
                spacing: Scaler.h(8)
                AdminCaption { width: tab.columnWidth; value: Intl.texts.paymentMethodCard }
                DefaultDropdown {
                    objectName: "paymentMethod"
                    faceWidth: tab.columnWidth
                    faceHeight: Scaler.h(44)
                    items: AdminScreens.paymentMethodNames
                    value: AdminScreens.paymentMethodName === "" ? undefined : AdminScreens.paymentMethodName
                    onChangedAction: function(name) { AdminScreens.changePaymentMethod(name) }
                }
            }
            PrimaryButton {
                objectName: "settingsSave"
                width: Scaler.w(290)
                height: Scaler.h(60)
                borderRadius: Scaler.r(8)
                text: Intl.texts.storage
                action: function() { AdminScreens.save() }
            }
        }
    }
}
