// The horizontal returns page: a fixed sample of ten rows. The search mode and the selected
// rows belong to the admin controller, so they are shown unchanged at the next opening; the
// search and reissue buttons do nothing; both cancel actions send only the sales-list
// command.
import QtQuick
import Kiosk

Rectangle {
    id: page
    objectName: "AdminReturnPage"
    color: "white"

    AdminHeader {
        id: header
        width: parent.width
        title: Intl.texts.cancelManagement
    }
    Row {
        id: search
        anchors.top: header.bottom
        x: Scaler.w(20)
        height: Scaler.h(56)
        spacing: Scaler.w(12)
        Repeater {
            model: [{ mode: "searchByOrderNumber", key: "orderNum" }, { mode: "searchByDate", key: "businessDate" }]
            Row {
                required property var modelData
                anchors.verticalCenter: parent.verticalCenter
                spacing: Scaler.w(6)
                DefaultRadio {
                    objectName: "mode_" + modelData.mode
                    value: AdminScreens.saleSearchMode === modelData.mode
                    onToggled: AdminScreens.onSearchSaleListRadioChanged(modelData.mode)
                }
                SizedText {
                    anchors.verticalCenter: parent.verticalCenter
                    style: ThemeTextMedium.k16
                    color: ThemeColor.darkText
                    value: Intl.texts[modelData.key]
                }
            }
        }
        DefaultTextField {
            anchors.verticalCenter: parent.verticalCenter
            width: Scaler.w(380)
            height: Scaler.h(40)
            label: "ABCDEFG12345566"
            bgColor: "white"
        }
        PrimaryButton {
            objectName: "inquiry"
            anchors.verticalCenter: parent.verticalCenter
            width: Scaler.w(100)
            height: Scaler.h(40)
            btnColor: "black"
            text: Intl.texts.inquiry
        }
    }
    Rectangle {
        id: area
        anchors.top: search.bottom
        x: Scaler.w(20)
        width: Scaler.w(654)
        height: Scaler.h(400)
        color: "#F1F1F1"
        ListView {
            objectName: "sampleRows"
            anchors.fill: parent
            anchors.margins: Scaler.w(10)
            clip: true
            spacing: Scaler.h(10)
            model: 10
            delegate: Rectangle {
                required property int index
                readonly property bool selected: AdminScreens.selectedSales.indexOf(String(index)) >= 0
                objectName: "sampleRow_" + index
                width: ListView.view.width
                height: Scaler.h(110)
                radius: Scaler.r(8)
                border.width: Scaler.w(selected ? 4 : 2)
                border.color: selected ? ThemeColor.accent : "#D6D6D6"
                MouseArea { anchors.fill: parent; onClicked: AdminScreens.toggleSale(String(index)) }
                Column {
                    x: Scaler.w(16)
                    y: Scaler.h(10)
                    width: parent.width - 2 * x
                    spacing: Scaler.h(6)
                    Row {
                        spacing: Scaler.w(16)
                        SizedText { style: ThemeTextRegular.k16; color: ThemeColor.grey8B; value: "2022-09-22 11:30:14" }
                        SizedText { style: ThemeTextMedium.k16; color: ThemeColor.darkText; value: Intl.texts.orderNum + " : ABCDEFG12345566" }
                    }
                    SizedText { style: ThemeTextMedium.k16; color: ThemeColor.darkText; value: Intl.texts.paymentMethodCard }
                    Item {
                        width: parent.width
                        height: Scaler.h(34)
                        SizedText {
                            anchors.verticalCenter: parent.verticalCenter
                            style: ThemeTextRegular.k16
                            color: ThemeColor.grey8B
                            value: "Show all items that come with this sale"
                        }
                        Row {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Scaler.w(10)
                            SizedText {
                                anchors.verticalCenter: parent.verticalCenter
                                style: ThemeTextBold.k18
                                color: ThemeColor.darkText
                                value: (Intl.texts, Intl.won(78500))
                            }
                            PrimaryButton {
                                objectName: "goBack_" + index
                                width: Scaler.w(70)
                                height: Scaler.h(32)
                                btnColor: "black"
                                btnTextStyle: ThemeTextBold.k16
                                text: Intl.texts.goBack
                                action: function() { AdminScreens.cancelOne() }
                            }
                        }
                    }
                }
            }
        }
    }
    Column {
        anchors.top: area.top
        anchors.left: area.right
        anchors.leftMargin: Scaler.w(20)
        spacing: Scaler.h(16)
        PrimaryButton {
            objectName: "reissueReceipt"
            width: page.width - area.width - Scaler.w(60)
            height: Scaler.h(60)
            btnColor: "black"
            text: Intl.texts.reissueReceipt
        }
        PrimaryButton {
            objectName: "cancelProcess"
            width: page.width - area.width - Scaler.w(60)
            height: Scaler.h(60)
            text: Intl.texts.cancelProcess
            action: function() { AdminScreens.cancelSelected() }
        }
    }
}
