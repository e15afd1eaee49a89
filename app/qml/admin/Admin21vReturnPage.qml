// The vertical returns page: search by order number or business date on a numbers-only pad,
// the payments found as cards (newest first), and the refund or receipt reissue of the
// selected one. Its refund controller lives exactly as long as the page.
import QtQuick
import Kiosk

Rectangle {
    id: page
    objectName: "Admin21vReturnPage"
    color: "white"
    property var refund: App.putRefundController()
    readonly property var rows: refund ? refund.saleRows : []
    readonly property var selectedRow: refund && refund.selectedIndex >= 0 && refund.selectedIndex < rows.length
                                       ? rows[refund.selectedIndex] : null
    // The first search opens its overlay on the router: not while the router's view is still
    // making this page (a nested change of its model), but right after.
    Component.onCompleted: {
        AdminScreens.adoptClock(refund)
        Qt.callLater(function() { if (page.refund) page.refund.onReady() })
    }
    Component.onDestruction: App.deleteRefundController(refund)
    // A full page: touches beside its controls stay here, never reach the page below.
    MouseArea { anchors.fill: parent }

    AdminHeader {
        id: header
        width: parent.width
        large: true
        title: Intl.texts.cancelManagement
    }
    Rectangle { id: topRule; anchors.top: header.bottom; width: parent.width; height: 2; color: ThemeColor.divider }
    Item {
        id: search
        anchors.top: topRule.bottom
        width: parent.width
        height: Scaler.h(150)
        Row {
            x: Scaler.w(40)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Scaler.w(20)
            Repeater {
                id: radios
                model: [{ byDate: false, key: "orderNum" }, { byDate: true, key: "businessDate" }]
                Row {
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Scaler.w(10)
                    DefaultRadio {
                        objectName: modelData.byDate ? "radioByDate" : "radioByOrder"
                        value: page.refund.isSearchByDate === modelData.byDate
                        // A tap on either radio flips the mode.
                        onToggled: function(next) {
                            page.refund.isSearchByDate = modelData.byDate ? next : !next
                        }
                    }
                    SizedText {
                        anchors.verticalCenter: parent.verticalCenter
                        style: ThemeTextMedium.k32
                        color: ThemeColor.darkText
                        value: Intl.texts[modelData.key]
                    }
                }
            }
            Customk21vtextfildwidget {
                objectName: "searchEntry"
                anchors.verticalCenter: parent.verticalCenter
                // Longer radio labels (English) take their room from the entry, so the search
                // button stays on the screen.
                readonly property real radiosWidth: (radios.count === 2 && radios.itemAt(0) && radios.itemAt(1))
                                                    ? radios.itemAt(0).width + radios.itemAt(1).width : 0
                width: Math.max(Scaler.w(180), Math.min(Scaler.w(330),
                         search.width - 2 * Scaler.w(40) - radiosWidth - Scaler.w(150) - 3 * Scaler.w(20)))
                height: Scaler.h(100)
                isDisabled: true
                label: page.refund.isSearchByDate ? "yyyyMMdd" : Intl.texts.orderNum
                text: page.refund.searchField
                onTap: function() { page.refund.isKeyboardOpen = true }
            }
            PrimaryButton {
                objectName: "inquiry"
                anchors.verticalCenter: parent.verticalCenter
                width: Scaler.w(150)
                height: Scaler.h(100)
                borderRadius: Scaler.r(14)
                btnColor: "black"
                btnTextStyle: ThemeTextBold.k34
                text: Intl.texts.inquiry
                action: function() {
                    page.refund.isKeyboardOpen = false
                    page.refund.fetchSales()
                }
            }
        }
    }
    Rectangle { id: searchRule; anchors.top: search.bottom; width: parent.width; height: 2; color: ThemeColor.divider }
    Rectangle {
        id: area
        objectName: "salesArea"
        anchors.top: searchRule.bottom
        width: parent.width
        height: page.height - Scaler.h(502)
        color: "#F1F1F1"
        opacity: page.refund.isKeyboardOpen ? 0.2 : 1
        enabled: !page.refund.isKeyboardOpen
        Behavior on opacity { NumberAnimation { duration: 300 } }
        ListView {
            objectName: "salesList"
            visible: page.rows.length > 0
            anchors.fill: parent
            anchors.margins: Scaler.w(30)
            clip: true
            spacing: Scaler.h(20)
            model: page.rows
            delegate: Rectangle {
                required property var modelData
                required property int index
                readonly property bool selected: page.refund.selectedIndex === index
                readonly property bool negative: modelData.approvalAmount < 0
                objectName: "saleCard_" + index
                width: ListView.view.width
                height: Scaler.h(230)
                radius: Scaler.r(14)
                border.width: Scaler.w(selected ? 3 : 2)
                border.color: selected ? ThemeColor.accent : "#D6D6D6"
                MouseArea { anchors.fill: parent; onClicked: page.refund.selectedIndex = index }
                Column {
                    x: Scaler.w(30)
                    y: Scaler.h(24)
                    width: parent.width - 2 * x
                    spacing: Scaler.h(14)
                    Item {
                        width: parent.width
                        height: Scaler.h(50)
                        SizedText { anchors.verticalCenter: parent.verticalCenter; style: ThemeTextRegular.k28; color: ThemeColor.grey8B; value: modelData.date }
                        SizedText {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            style: ThemeTextMedium.k32
                            color: ThemeColor.darkText
                            value: "# " + modelData.receiptNo
                        }
                    }
                    SizedText {
                        // The card's name comes from the sale's own record.
                        property bool storeData: true
                        width: parent.width
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        style: ThemeTextMedium.k32
                        color: ThemeColor.darkText
                        value: Intl.texts.paymentMethodCard + ": " + (modelData.cardName || "")
                    }
                    Item {
                        width: parent.width
                        height: Scaler.h(60)
                        // "{name} and {count} more": only the item's name is the sale's own
                        // and gives way; the words and the count around it are drawn whole.
                        Row {
                            id: itemsLine
                            objectName: "saleItems_" + index
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property real room: parent.width - amountRow.width - Scaler.w(20)
                            readonly property var words: modelData.itemCount === 1 ? ["", ""]
                                : (Intl.texts, Intl.around("otherItems", "name", { count: modelData.itemCount - 1 }))
                            SizedText {
                                id: wordsBefore
                                visible: text !== ""
                                wrapMode: Text.NoWrap
                                style: ThemeTextRegular.k28
                                color: ThemeColor.grey8B
                                value: itemsLine.words[0]
                            }
                            SizedText {
                                objectName: "saleItemName_" + index
                                property bool storeData: true
                                width: Math.max(0, Math.min(implicitWidth, itemsLine.room - wordsBefore.implicitWidth
                                                                            - wordsAfter.implicitWidth))
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                style: ThemeTextRegular.k28
                                color: ThemeColor.grey8B
                                value: modelData.firstItemName || ""
                            }
                            SizedText {
                                id: wordsAfter
                                objectName: "saleItemCount_" + index
                                visible: text !== ""
                                wrapMode: Text.NoWrap
                                style: ThemeTextRegular.k28
                                color: ThemeColor.grey8B
                                value: itemsLine.words[1]
                            }
                        }
                        Row {
                            id: amountRow
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Scaler.w(16)
                            MoneyText {
                                objectName: "saleAmount_" + index
                                anchors.verticalCenter: parent.verticalCenter
                                style: ThemeTextBold.k36
                                color: ThemeColor.darkText
                                amount: modelData.approvalAmount
                            }
                            PrimaryButton {
                                visible: modelData.isOriginalSale === true
                                width: Scaler.w(negative ? 200 : 300) * 0.6
                                height: Scaler.h(56)
                                btnColor: "black"
                                btnTextStyle: ThemeTextBold.k24
                                text: Intl.texts.refundOriginal
                            }
                            PrimaryButton {
                                visible: modelData.isCanceled === true
                                width: Scaler.w(negative ? 200 : 300) * 0.6
                                height: Scaler.h(56)
                                btnColor: "black"
                                btnTextStyle: ThemeTextBold.k24
                                text: Intl.texts.goBack
                            }
                        }
                    }
                }
            }
        }
        Column {
            visible: page.rows.length === 0
            anchors.centerIn: parent
            spacing: Scaler.h(16)
            SizedText {
                objectName: "emptyLine1"
                anchors.horizontalCenter: parent.horizontalCenter
                style: ThemeTextMedium.k32
                color: ThemeColor.grey8B
                value: page.refund.isSearchByDate
                       ? (page.refund.searchDateText !== "" ? (Intl.texts, Intl.format("noOrdersOnDate", { date: page.refund.searchDateText }))
                                                            : Intl.texts.noOrdersFound)
                       : Intl.texts.noOrderMatchesNumber
            }
            SizedText {
                objectName: "emptyLine2"
                anchors.horizontalCenter: parent.horizontalCenter
                style: ThemeTextMedium.k32
                color: ThemeColor.grey8B
                value: page.refund.isSearchByDate ? "" : Intl.texts.checkOrderNumberAgain
            }
        }
    }
    Loader {
        objectName: "searchKeypad"
        active: page.refund.isKeyboardOpen
        anchors.top: area.top
        anchors.right: parent.right
        anchors.rightMargin: Scaler.w(40)
        sourceComponent: Customk21vKeyboard {
            model: page.refund.searchKeyboard
            numbersOnly: true
            showShift: false
            elevationLevel: 1
            closeAction: function() { page.refund.isKeyboardOpen = false }
        }
    }
    Rectangle {
        id: bottomBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: Scaler.h(223)
        color: page.rows.length > 0 ? "white" : "#F1F1F1"
        Rectangle { visible: page.rows.length > 0; width: parent.width; height: 2; color: ThemeColor.divider }
        Row {
            visible: page.rows.length > 0
            anchors.centerIn: parent
            spacing: Scaler.w(30)
            PrimaryButton {
                objectName: "reissueReceipt"
                width: Scaler.w(470)
                height: Scaler.h(140)
                borderRadius: Scaler.r(20)
                btnColor: "black"
                btnTextStyle: ThemeTextBold.k42
                buttonType: page.refund.isSelected ? ButtonType.Main : ButtonType.Disabled
                text: Intl.texts.reissueReceipt
                action: function() { if (page.refund.isSelected) page.refund.reissueReceipt(page.refund.selectedIndex) }
            }
            PrimaryButton {
                objectName: "cancelProcess"
                width: Scaler.w(470)
                height: Scaler.h(140)
                borderRadius: Scaler.r(20)
                btnTextStyle: ThemeTextBold.k42
                buttonType: page.selectedRow && !page.selectedRow.isCanceled && !page.selectedRow.isOriginalSale
                            ? ButtonType.Main : ButtonType.Disabled
                text: Intl.texts.cancelProcess
                action: function() { page.refund.cancelPayment(page.refund.selectedIndex) }
            }
        }
    }
}
