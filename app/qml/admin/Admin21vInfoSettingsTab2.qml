// The vertical kiosk-settings tab: one scrolling list in a white area 700 units high, the
// save button last (spinner and no taps while saving).
import QtQuick
import Kiosk

Rectangle {
    id: tab
    objectName: "Admin21vInfoSettingsTab2"
    color: "#F1F1F1"
    readonly property real listWidth: Scaler.w(985)
    readonly property real halfWidth: (listWidth - Scaler.w(37)) / 2
    // The order-number pad belongs to this tab's fields.
    Component.onDestruction: AdminScreens.closeOrderNumberKeyboard()

    Rectangle {
        objectName: "settingsArea"
        y: Scaler.h(30)
        width: parent.width
        height: Scaler.h(700)
        color: "white"
        Flickable {
            id: list
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.height + Scaler.h(40)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: column
                x: (list.width - tab.listWidth) / 2
                width: tab.listWidth
                spacing: Scaler.h(36)
                AdminField {
                    objectName: "kioskName"
                    large: true
                    fieldWidth: tab.listWidth
                    label: Intl.texts.kioskName
                    value: AdminScreens.terminalName
                }
                AdminReturnTimeRadios { large: true; width: tab.listWidth }
                Column {
                    spacing: Scaler.h(16)
                    AdminCaption { large: true; width: tab.listWidth; value: Intl.texts.screenRatio }
                    DefaultDropdown {
                        objectName: "screenRatio"
                        faceWidth: tab.listWidth
                        faceHeight: Scaler.h(110)
                        textStyle: ThemeTextRegular.k34
                        items: AdminScreens.deviceSizeNames
                        value: AdminScreens.deviceSizeName
                        onChanged1Action: function(position) { AdminScreens.changeAppSize(position) }
                    }
                }
                Row {
                    spacing: Scaler.w(37)
                    AdminField {
                        objectName: "orderStartNumber"
                        large: true
                        editable: true
                        fieldWidth: tab.halfWidth
                        label: Intl.texts.orderStartNumber
                        value: AdminScreens.orderStartNumber
                        padField: "start"
                        onEdited: function(text) { AdminScreens.orderStartNumber = text }
                    }
                    AdminField {
                        objectName: "orderLastNumber"
                        large: true
                        editable: true
                        fieldWidth: tab.halfWidth
                        label: Intl.texts.orderLastNumber
                        value: AdminScreens.orderLastNumber
                        padField: "last"
                        onEdited: function(text) { AdminScreens.orderLastNumber = text }
                    }
                }
                Row {
                    spacing: Scaler.w(37)
                    Column {
                        spacing: Scaler.h(16)
                        AdminCaption { large: true; width: tab.halfWidth; value: Intl.texts.receiptPrinters }
                        DefaultDropdown {
                            objectName: "receiptPort"
                            faceWidth: tab.halfWidth
                            faceHeight: Scaler.h(110)
                            textStyle: ThemeTextRegular.k34
                            dropdownMaxHeight: Scaler.h(400)
                            items: AdminScreens.ports
                            value: AdminScreens.portName
                            onChangedAction: function(port) { AdminScreens.changePort(port) }
                        }
                    }
                    Column {
                        spacing: Scaler.h(16)
                        AdminCaption { large: true; width: tab.halfWidth; value: "BaudRate" }
                        DefaultDropdown {
                            objectName: "baudRate"
                            faceWidth: tab.halfWidth
                            faceHeight: Scaler.h(110)
                            textStyle: ThemeTextRegular.k34
                            dropdownMaxHeight: Scaler.h(400)
                            items: AdminScreens.baudRates
                            value: AdminScreens.portSpeed
                            onChangedAction: function(rate) { AdminScreens.changeBaudRate(rate) }
                        }
                    }
                }
                Column {
                    spacing: Scaler.h(16)
                    AdminCaption { large: true; width: tab.listWidth; value: Intl.texts.notificationSound }
                    Row {
                        spacing: Scaler.w(60)
                        Repeater {
                            model: [{ key: "useOnly", on: true }, { key: "dontUse", on: false }]
                            Row {
                                required property var modelData
                                spacing: Scaler.w(16)
                                DefaultRadio {
                                    objectName: "sound_" + modelData.key
                                    value: AdminScreens.isSoundOn === modelData.on
                                    onToggled: AdminScreens.changeSound(modelData.on)
                                }
                                SizedText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    style: ThemeTextMedium.k32
                                    color: ThemeColor.darkText
                                    value: Intl.texts[modelData.key]
                                }
                            }
                        }
                    }
                }
                Row {
                    spacing: Scaler.w(37)
                    Column {
                        spacing: Scaler.h(16)
                        AdminCaption { large: true; width: tab.halfWidth; value: Intl.texts.motionGraphics }
                        DefaultDropdown {
                            objectName: "motionGraphic"
                            faceWidth: tab.halfWidth
                            faceHeight: Scaler.h(110)
                            textStyle: ThemeTextRegular.k34
                            // Profiles are stored by their Korean names and shown in the screen's language.
                            items: AdminScreens.motionGraphicKeys.map(key => Intl.texts[key])
                            value: AdminScreens.motionGraphicIndex >= 0
                                   ? Intl.texts[AdminScreens.motionGraphicKeys[AdminScreens.motionGraphicIndex]] : AdminScreens.motionGraphic
                            onChanged1Action: function(position) { AdminScreens.changeMotionGraphics(position) }
                        }
                    }
                    Rectangle {
                        width: tab.halfWidth
                        height: Scaler.h(290)
                        color: "#F6F6F6"
                        AnimatedImage {
                            objectName: "payGifPreview"
                            anchors.fill: parent
                            fillMode: Image.PreserveAspectFit
                            source: AdminScreens.assetUrl(AdminScreens.payGifPath)
                            property string path: AdminScreens.payGifPath
                        }
                    }
                }
                Row {
                    spacing: Scaler.w(37)
                    AdminLanguageBox { large: true; width: tab.halfWidth }
                    AdminField {
                        objectName: "paymentMethod"
                        large: true
                        fieldWidth: tab.halfWidth
                        label: "PG"
                        value: AdminScreens.paymentMethodName
                    }
                }
                PrimaryButton {
                    objectName: "settingsSave"
                    width: Scaler.w(983)
                    height: Scaler.h(140)
                    borderRadius: Scaler.r(20)
                    btnTextStyle: ThemeTextBold.k46
                    isLoading: AdminScreens.isSaving
                    text: Intl.texts.storage
                    action: function() { AdminScreens.save() }
                }
            }
        }
    }
}
