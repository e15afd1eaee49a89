// The horizontal store-information tab: the store's data read-only in two columns, the
// points and KakaoTalk switches (applied at once) and the save button.
import QtQuick
import Kiosk

Flickable {
    id: tab
    objectName: "AdminInfoSettings"
    contentWidth: width
    contentHeight: columns.height + 2 * Scaler.h(20)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    readonly property real columnWidth: Scaler.w(440)

    Row {
        id: columns
        y: Scaler.h(20)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Scaler.w(40)
        Column {
            width: tab.columnWidth
            spacing: Scaler.h(12)
            AdminField { objectName: "storeName"; fieldWidth: tab.columnWidth; label: Intl.texts.storeName; value: AdminScreens.storeName }
            AdminField { objectName: "representative"; fieldWidth: tab.columnWidth; label: Intl.texts.representative; value: AdminScreens.ceoName }
            AdminField { objectName: "businessLicenseNumber"; fieldWidth: tab.columnWidth; label: Intl.texts.businessLicenseNumber; value: AdminScreens.businessNumber }
            AdminField { objectName: "phoneNumber"; fieldWidth: tab.columnWidth; label: Intl.texts.phoneNumber; value: AdminScreens.telNumber }
            SizedText {
                width: tab.columnWidth
                style: ThemeTextMedium.k14
                color: ThemeColor.accent
                value: Intl.texts.modifiedOnWebsite
            }
        }
        Column {
            width: tab.columnWidth
            spacing: Scaler.h(12)
            AdminField { objectName: "address"; fieldWidth: tab.columnWidth; label: Intl.texts.address; value: AdminScreens.primaryAddress }
            AdminField { objectName: "detailedAddress"; fieldWidth: tab.columnWidth; label: Intl.texts.detailedAddress; value: AdminScreens.detailAddress }
            Rectangle {
                width: tab.columnWidth
                height: switches.height + 2 * Scaler.h(8)
                radius: Scaler.r(8)
                border.width: 1
                border.color: ThemeColor.divider
                Column {
                    id: switches
                    y: Scaler.h(8)
                    x: Scaler.w(16)
                    width: parent.width - 2 * x
                    Repeater {
                        model: [
                            { name: "earnPoints", points: true },
                            { name: "kakaoMessage", points: false }
                        ]
                        Column {
                            required property var modelData
                            required property int index
                            width: switches.width
                            Rectangle { visible: index > 0; width: parent.width; height: 1; color: ThemeColor.divider }
                            Item {
                                width: parent.width
                                height: Scaler.h(50)
                                SizedText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    style: ThemeTextMedium.k16
                                    color: ThemeColor.darkText
                                    value: Intl.texts[modelData.name]
                                }
                                DefaultSwitch {
                                    objectName: "switch_" + modelData.name
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    value: modelData.points ? AdminScreens.isPointOn : AdminScreens.isSmsOn
                                    onToggled: function(next) {
                                        if (modelData.points) AdminScreens.isPointOn = next
                                        else AdminScreens.isSmsOn = next
                                    }
                                }
                            }
                        }
                    }
                }
            }
            PrimaryButton {
                objectName: "infoSave"
                width: tab.columnWidth
                height: Scaler.h(53)
                borderRadius: Scaler.r(8)
                text: Intl.texts.storage
                action: function() { AdminScreens.save() }
            }
        }
    }
}
