// The 10-inch payment view inside the order review: insert the card, the amount, wait, and
// cancel; once cancelled (or the approval failed) it offers to close or to pay again.
// Cancel asks the engine to stop the approval; pay-again waits for the running one to end.
import QtQuick
import Kiosk
import "../shared/Basket.js" as Basket

Rectangle {
    id: root
    readonly property var cart: App.cart
    property bool isCancelled: false
    property bool repayAsked: false
    property var owner: null   // the review popup that holds this view
    width: Scaler.w(420)
    height: Scaler.h(560)
    radius: Scaler.r(20)
    color: "white"

    function cancel() {
        if (isCancelled) return
        isCancelled = true
        HorizontalParts.abortPayment()
    }
    function closeReview() { if (owner) owner.close() }
    // The next review opens once the running approval has ended (the in-process abort does
    // not stop the terminal).
    function repay() {
        if (repayAsked) return
        repayAsked = true
        if (!cart || !cart.isPaying) openReviewAgain()
    }
    property bool reopened: false
    function openReviewAgain() {
        if (reopened) return
        reopened = true
        const router = App.router
        if (owner) owner.close()
        router.openPopup("PopItemWidget", { "plain": true }, false)
    }
    Connections {
        target: root.cart
        function onPayStatusReported(status) { if (status === "fail") root.isCancelled = true }
        function onChanged() { if (root.repayAsked && !root.cart.isPaying) root.openReviewAgain() }
    }
    Component.onCompleted: if (cart && cart.payStatus === "fail") isCancelled = true

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Scaler.h(30)
        width: parent.width - Scaler.w(60)
        spacing: Scaler.h(12)
        SizedText {
            objectName: "payTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: root.isCancelled ? Intl.texts.paymentCanceled : Intl.texts.insertYourCart
            style: ThemeTextBold.k22
            color: "black"
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        SizedText {
            objectName: "paySubtitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: root.isCancelled ? Intl.texts.paymentError : Intl.texts.samsungPay
            style: ThemeTextMedium.k14
            color: ThemeColor.grey70
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Scaler.w(260)
            height: Scaler.h(root.isCancelled ? 200 : 170)
            radius: Scaler.r(10)
            clip: true
            color: "#F4F4F4"
            AnimatedImage {
                objectName: "payAnimation"
                visible: !root.isCancelled
                anchors.fill: parent
                source: "qrc:/qt/qml/Kiosk/assets/gif/101_H_W_324_x_210_pay.gif"
                fillMode: Image.PreserveAspectFit
            }
            Image {
                objectName: "payCancelledImage"
                visible: root.isCancelled
                anchors.fill: parent
                source: "qrc:/qt/qml/Kiosk/assets/images/SS_pay_order_canceled.jpg"
                fillMode: Image.PreserveAspectFit
            }
        }
        Rectangle {
            objectName: "amountBox"
            visible: !root.isCancelled
            width: parent.width
            height: Scaler.h(50)
            radius: Scaler.r(8)
            color: ThemeColor.accent
            SizedText { id: payAmountLabel; anchors.left: parent.left; anchors.leftMargin: Scaler.w(16); anchors.verticalCenter: parent.verticalCenter; value: Intl.texts.paymentAmount; style: ThemeTextBold.k18; color: "white"; wrapMode: Text.NoWrap }
            MoneyText {
                objectName: "payAmount"
                anchors.left: payAmountLabel.right
                anchors.leftMargin: Scaler.w(12)
                anchors.right: parent.right
                anchors.rightMargin: Scaler.w(16)
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                amount: Basket.total(root.cart)
                style: ThemeTextBold.k22
                color: "white"
            }
        }
        SizedText {
            objectName: "waitMoment"
            visible: !root.isCancelled
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: Intl.texts.waitMoment
            style: ThemeTextMedium.k16
            color: ThemeColor.darkText
        }
        PrimaryButton {
            objectName: "payCancel"
            visible: !root.isCancelled
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            height: Scaler.h(50)
            borderRadius: Scaler.r(10)
            buttonType: ButtonType.Kind.Ghost
            hasBorderColor: true
            borderColor: "#A7A7A7"
            text: Intl.texts.cancellation
            action: function() { root.cancel() }
        }
        Row {
            visible: root.isCancelled
            spacing: Scaler.w(10)
            PrimaryButton {
                objectName: "payClose"
                width: Scaler.w(120)
                height: Scaler.h(54)
                borderRadius: Scaler.r(10)
                btnColor: "white"
                hasBorderColor: true
                borderColor: "#D6D6D6"
                btnTextColor: "black"
                text: Intl.texts.close
                action: function() { root.closeReview() }
                Rectangle { anchors.fill: parent; radius: parent.borderRadius; color: "transparent"; border.color: "#D6D6D6" }
            }
            PrimaryButton {
                objectName: "payAgain"
                width: Scaler.w(360) - Scaler.w(120) - Scaler.w(10)
                height: Scaler.h(54)
                borderRadius: Scaler.r(10)
                text: Intl.texts.repayPayment
                action: function() { root.repay() }
            }
        }
    }
}
