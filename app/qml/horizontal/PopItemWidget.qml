// The 10-inch order review: the basket on the left, the amount and the pay button on the
// right. Pay starts the cart's payment; its first status replaces the review with the
// payment view and stops the idle countdown. An empty basket pays nothing: the quick alert
// says so. Presses while a payment runs start nothing.
import QtQuick
import Kiosk
import "../shared/Basket.js" as Basket

RisingFrame {
    id: popup
    readonly property var cart: App.cart
    readonly property var basket: cart ? cart.basket : []
    readonly property bool hasLines: basket.length > 0
    property bool showPayment: false
    property bool started: false   // this popup started the running payment
    property int alertHandle: -1
    property int clearHandle: -1

    function pay() {
        if (!cart || cart.isPaying || showPayment) return
        if (!hasLines) {
            if (!App.router.isOpen(alertHandle)) {
                alertHandle = App.router.openPopup("QuickAlert", {
                    "title": "Error", "message": Intl.texts.yourCartEmpty, "confirmText": Intl.texts.resume }, true)
            }
            return
        }
        started = true
        cart.pay()
    }
    function openClear() {
        if (!hasLines || App.router.isOpen(clearHandle)) return
        clearHandle = App.router.openPopup("ClearCartPopup", { "cart": cart }, true)
    }
    Connections {
        target: popup.cart
        enabled: popup.started
        function onPayStatusReported(status) {
            popup.showPayment = true  // the payment itself stopped the idle countdown
        }
        function onChanged() { if (!popup.cart.isPaying) popup.started = false }
    }

    Loader {
        objectName: "payModalHolder"
        active: popup.showPayment
        sourceComponent: PopUpPayModal { objectName: "payModal"; owner: popup }
    }
    Rectangle {
        id: review
        objectName: "reviewBox"
        visible: !popup.showPayment
        width: popup.showPayment ? 0 : Scaler.w(860)
        height: popup.showPayment ? 0 : Scaler.h(560)
        radius: Scaler.r(20)
        color: "white"
        clip: true
        // Left half: the basket.
        Item {
            id: left
            x: Scaler.w(24); y: Scaler.h(20)
            width: Scaler.w(440)
            height: parent.height - Scaler.h(40)
            Item {
                id: head
                width: parent.width
                height: Scaler.h(44)
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Scaler.w(8)
                    SizedText { value: Intl.texts.shoppingBasket; style: ThemeTextBold.k22; color: "black"; wrapMode: Text.NoWrap }
                    SizedText {
                        objectName: "lineCount"
                        anchors.verticalCenter: parent.verticalCenter
                        value: (Intl.texts, Intl.format("lineCount", { count: popup.basket.length }))
                        style: ThemeTextBold.k18
                        color: ThemeColor.accent
                        wrapMode: Text.NoWrap
                    }
                }
                PrimaryButton {
                    objectName: "closingWindow"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: Scaler.h(34)
                    width: Math.max(Scaler.w(80), closeLabel.implicitWidth + Scaler.w(28))
                    borderRadius: height / 2
                    btnColor: "#F0F0F0"
                    btnTextColor: ThemeColor.darkText
                    btnTextStyle: ThemeTextMedium.k16
                    text: Intl.texts.closingWindow
                    action: function() { popup.close() }
                    SizedText { id: closeLabel; visible: false; value: Intl.texts.closingWindow; style: ThemeTextMedium.k16; wrapMode: Text.NoWrap }
                }
            }
            Rectangle { id: headLine; anchors.top: head.bottom; anchors.topMargin: Scaler.h(8); width: parent.width; height: 1; color: "#D6D6D6" }
            SizedText {
                objectName: "addCartEmpty"
                visible: !popup.hasLines
                anchors.top: headLine.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                value: Intl.texts.addCartEmpty
                style: ThemeTextMedium.k18
                color: ThemeColor.grey70
            }
            ListView {
                objectName: "reviewList"
                visible: popup.hasLines
                anchors.top: headLine.bottom
                anchors.topMargin: Scaler.h(10)
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                model: popup.cart ? popup.cart.basketModel : null
                spacing: Scaler.h(10)
                delegate: Column {
                    required property var basketLine
                    required property int index
                    width: ListView.view.width
                    spacing: Scaler.h(10)
                    OrderPopItemWidget { objectName: "reviewRow_" + parent.index; width: parent.width; line: parent.basketLine; index: parent.index; cart: popup.cart }
                    Rectangle { width: parent.width; height: 1; color: "#EEEEEE" }
                }
            }
        }
        Rectangle { x: left.x + left.width + Scaler.w(20); width: 1; height: parent.height; color: "#EEEEEE" }
        // Right half: picture, logo, amount, total and pay.
        Column {
            id: right
            x: left.x + left.width + Scaler.w(40)
            y: Scaler.h(20)
            width: parent.width - x - Scaler.w(24)
            spacing: Scaler.h(8)
            Image {
                width: parent.width
                height: Scaler.h(270) - Scaler.h(70)
                source: "qrc:/qt/qml/Kiosk/assets/images/no_image.png"
                fillMode: Image.PreserveAspectFit
            }
            Item {
                width: parent.width
                height: Scaler.h(30)
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: (parent.width - appLogo.width) / 2 - Scaler.w(10); height: 1; color: "#D6D6D6" }
                ZuvraAppLogo { id: appLogo; anchors.centerIn: parent }
                Rectangle { anchors.verticalCenter: parent.verticalCenter; anchors.right: parent.right; width: (parent.width - appLogo.width) / 2 - Scaler.w(10); height: 1; color: "#D6D6D6" }
            }
            Item {
                width: parent.width
                height: Scaler.h(30)
                SizedText { id: orderAmountLabel; anchors.verticalCenter: parent.verticalCenter; value: Intl.texts.orderAmount; style: ThemeTextMedium.k18; color: ThemeColor.darkText; wrapMode: Text.NoWrap }
                MoneyText {
                    objectName: "orderAmount"
                    anchors.left: orderAmountLabel.right
                    anchors.leftMargin: Scaler.w(10)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    amount: Basket.total(popup.cart)
                    style: ThemeTextMedium.k18
                    color: ThemeColor.darkText
                }
            }
            Item {
                width: parent.width
                height: Scaler.h(64)
                Rectangle { width: parent.width; height: 1; color: "#D6D6D6" }
                AnimatedImage {
                    id: clearControl
                    objectName: "reviewClearControl"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Scaler.small(50); height: width
                    source: "qrc:/qt/qml/Kiosk/assets/gif/text_arrow/101_H_58_KR.gif"
                    playing: false
                    MouseArea { anchors.fill: parent; onClicked: popup.openClear() }
                }
                Rectangle { id: clearDivider; anchors.left: clearControl.right; anchors.leftMargin: Scaler.w(12); anchors.verticalCenter: parent.verticalCenter; width: 1; height: Scaler.h(28); color: "#D6D6D6" }
                MoneyText {
                    objectName: "reviewTotal"
                    anchors.left: clearDivider.right
                    anchors.leftMargin: Scaler.w(12)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    amount: Basket.total(popup.cart)
                    style: ThemeTextBold.k34
                    color: "black"
                }
            }
            PrimaryButton {
                objectName: "reviewPay"
                width: parent.width
                height: Scaler.h(64)
                borderRadius: Scaler.r(10)
                btnColor: popup.hasLines ? ThemeColor.accent : "#5C5C5C"
                btnTextStyle: ThemeTextBold.k24
                text: Intl.texts.makePayment
                action: function() { popup.pay() }
            }
        }
    }
}
