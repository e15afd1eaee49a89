// The language choice. Rows of languages the saved kiosk settings do not offer are grey and
// inert; the current language is chosen at opening; the button applies the choice and
// closes. A tap outside closes it without a change.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    readonly property bool horizontal: App.isHorizontalLayout
    property string chosen: App.admin ? App.admin.languageCode : "ko"
    readonly property var offered: App.offeredLanguages
    readonly property var languages: [
        { code: "ko", name: Intl.ownName("ko") }, { code: "en", name: Intl.ownName("en") },
        { code: "zh", name: Intl.ownName("zh") }, { code: "ja", name: Intl.ownName("ja") }]
    Component.onCompleted: chosen = App.admin ? App.admin.languageCode : "ko"

    function choose(code) { if (offered.indexOf(code) >= 0) chosen = code }
    function confirm() {
        const admin = App.admin
        if (admin && typeof admin.changeLocale === "function") admin.changeLocale(chosen)
        popup.close()
    }

    Rectangle {
        objectName: "langBox"
        readonly property real contentWidth: Scaler.w(popup.horizontal ? 310 : 740)
        readonly property real pad: Scaler.w(popup.horizontal ? 24 : 60)
        width: contentWidth + 2 * pad
        height: column.height + 2 * pad
        radius: Scaler.r(popup.horizontal ? 20 : 50)
        color: "white"
        Column {
            id: column
            x: parent.pad; y: parent.pad
            width: parent.contentWidth
            Repeater {
                model: popup.languages
                Column {
                    required property var modelData
                    required property int index
                    width: column.width
                    readonly property bool isOffered: popup.offered.indexOf(modelData.code) >= 0
                    Item {
                        objectName: "langRow_" + parent.modelData.code
                        width: parent.width
                        height: Scaler.small(popup.horizontal ? 50 : 80)
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Scaler.w(popup.horizontal ? 15 : 30)
                            Rectangle {
                                width: Scaler.small(popup.horizontal ? 50 : 80)
                                height: width
                                radius: width / 2
                                color: "white"
                                border.width: Scaler.w(2)
                                border.color: "#C9C9C9"
                                Image {
                                    anchors.fill: parent
                                    anchors.margins: parent.border.width
                                    source: "qrc:/qt/qml/Kiosk/assets/images/" + modelData.code + ".png"
                                    fillMode: Image.PreserveAspectCrop
                                }
                            }
                            SizedText {
                                objectName: "langName_" + modelData.code
                                anchors.verticalCenter: parent.verticalCenter
                                value: modelData.name
                                style: popup.horizontal ? ThemeTextMedium.k26 : ThemeTextMedium.k60
                                color: isOffered ? "#3E3E3E" : "#C3C3C3"
                            }
                        }
                        MouseArea { anchors.fill: parent; onClicked: popup.choose(modelData.code) }
                        DefaultRadio {
                            objectName: "langRadio_" + modelData.code
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            value: popup.chosen === modelData.code
                            onToggled: popup.choose(modelData.code)
                        }
                    }
                    Item {
                        visible: index < popup.languages.length - 1
                        width: parent.width
                        height: visible ? 2 * Scaler.h(popup.horizontal ? 14 : 30) + 1 : 0
                        Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: "#C1C1C1" }
                    }
                }
            }
            Item { width: 1; height: Scaler.h(popup.horizontal ? 14 : 40) }
            PrimaryButton {
                objectName: "langConfirm"
                width: column.width
                height: Scaler.h(popup.horizontal ? 53 : 140)
                borderRadius: Scaler.r(popup.horizontal ? 10 : 20)
                btnTextStyle: popup.horizontal ? ThemeTextBold.k19 : ThemeTextBold.k46
                text: Intl.texts.selectionComplete
                action: function() { popup.confirm() }
            }
        }
    }
}
