// The basket column of the 10-inch cart page: the way home with the idle countdown, the
// order-type tabs, the basket lines, the clear control with the total, and the pay bar.
import QtQuick
import Kiosk
import "../shared/Basket.js" as Basket

Rectangle {
    id: root
    property var cart: null
    IdleCountdown { id: countdown }
    readonly property var basket: cart ? cart.basket : []
    readonly property bool hasLines: basket.length > 0
    property int reviewHandle: -1
    property int clearHandle: -1
    color: "white"

    // A cart line as the shared basket row draws it; the cart's own keys stay for its calls.
    function rowLine(line) {
        const row = Object.assign({}, line)
        row.item = Object.assign({}, line.item, { "isPopular": !!(line.item && line.item.isRecommended) })
        row.quantity = line.qty
        row.optionPrice = line.totalOptionsPrice
        row.options = (line.selectedOptions || []).map(o => ({ "name": o.name, "price": o.price }))
        return row
    }
    function showRow(index) { lines.positionViewAtIndex(index, ListView.Contain) }
    function goHome() { App.router.replace("HomeRouteWrapper") }
    function openReview() {
        if (!hasLines || App.router.isOpen(reviewHandle)) return
        reviewHandle = App.router.openPopup("PopItemWidget", {}, false)
    }
    function openClear() {
        if (!hasLines || App.router.isOpen(clearHandle)) return
        clearHandle = App.router.openPopup("ClearCartPopup", { "cart": cart }, true)
    }

    Item {
        id: header
        objectName: "cartHeader"
        width: parent.width
        height: Scaler.h(64)
        Row {
            id: homeGroup
            anchors.left: parent.left
            anchors.leftMargin: Scaler.w(14)
            anchors.verticalCenter: parent.verticalCenter
            SizedText {
                objectName: "homeText"
                value: Intl.texts.home
                style: ThemeTextBold.k18
                font.underline: true
                color: "black"
                wrapMode: Text.NoWrap
            }
            SizedText {
                objectName: "countdownText"
                value: "(" + (Intl.texts, Intl.seconds(countdown.remainingSeconds)) + ")"
                style: ThemeTextBold.k18
                color: ThemeColor.accent
                wrapMode: Text.NoWrap
            }
        }
        // Only the words go home: a tap beside the order-type tabs must not empty the basket.
        MouseArea { objectName: "homeLink"; anchors.fill: homeGroup; onClicked: root.goHome() }
        TabWidget {
            objectName: "tabWidget"
            anchors.right: parent.right
            anchors.rightMargin: Scaler.w(10)
            anchors.verticalCenter: parent.verticalCenter
            settings: App.kioskSettings
            cart: root.cart
        }
    }
    Rectangle { id: divider; anchors.top: header.bottom; width: parent.width; height: 1; color: "#D6D6D6" }
    Item {
        anchors.top: divider.bottom
        anchors.bottom: totalRow.top
        width: parent.width
        SizedText {
            objectName: "prizeShoppingBasket"
            visible: !root.hasLines
            anchors.centerIn: parent
            width: parent.width - Scaler.w(20)
            horizontalAlignment: Text.AlignHCenter
            value: Intl.texts.prizeShoppingBasket
            style: ThemeTextMedium.k16
            color: "#A7A7A7"
        }
        ListView {
            id: lines
            objectName: "basketList"
            visible: root.hasLines
            anchors.fill: parent
            anchors.topMargin: Scaler.h(8)
            anchors.leftMargin: Scaler.w(10)
            clip: true
            spacing: Scaler.h(8)
            model: root.cart ? root.cart.basketModel : null
            delegate: Item {
                id: slot
                required property var basketLine
                required property int index
                width: row.width
                height: row.height
                OrderItemWidget {
                    id: row
                    objectName: "basketRow_" + slot.index
                    line: root.rowLine(slot.basketLine)
                    index: slot.index
                    cart: root.cart
                    // The opened balloon grows its row: all of it in view, the balloon above
                    // nothing but its own row (not the total below the list).
                    onTooltipOpenChanged: if (tooltipOpen) Qt.callLater(root.showRow, slot.index)
                }
            }
        }
    }
    Item {
        id: totalRow
        objectName: "totalRow"
        anchors.bottom: payBar.top
        width: parent.width
        height: Scaler.h(72)
        Rectangle { width: parent.width; height: 1; color: "#D6D6D6" }
        AnimatedImage {
            id: clearControl
            objectName: "clearControl"
            x: Scaler.w(14)
            anchors.verticalCenter: parent.verticalCenter
            width: Scaler.small(50); height: width
            source: "qrc:/qt/qml/Kiosk/assets/gif/text_arrow/101_H_58_KR.gif"
            playing: false
            currentFrame: 0
            MouseArea { anchors.fill: parent; onClicked: root.openClear() }
        }
        Rectangle {
            id: clearDivider
            anchors.left: clearControl.right
            anchors.leftMargin: Scaler.w(12)
            anchors.verticalCenter: parent.verticalCenter
            width: 1; height: Scaler.h(28)
            color: "#D6D6D6"
        }
        MoneyText {
            objectName: "basketTotal"
            anchors.left: clearDivider.right
            anchors.leftMargin: Scaler.w(12)
            anchors.right: parent.right
            anchors.rightMargin: Scaler.w(14)
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            amount: Basket.total(root.cart)
            style: ThemeTextBold.k29
            color: "black"
        }
    }
    Rectangle {
        id: payBar
        objectName: "payBar"
        anchors.bottom: parent.bottom
        width: parent.width
        height: Scaler.h(64)
        color: root.hasLines ? ThemeColor.accent : "black"
        SizedText {
            anchors.centerIn: parent
            value: Intl.texts.makePayment
            style: ThemeTextBold.k22
            color: "white"
        }
        MouseArea { anchors.fill: parent; enabled: root.hasLines; onClicked: root.openReview() }
    }
}
