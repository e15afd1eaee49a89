// The vertical payment view: while a card payment runs it asks for the card and shows the
// amount with a cancel button; after a failure or a cancel it shows the failure with close
// and retry. The failure flag is taken from `isFail` once, when the view starts; later
// changes of the input are ignored.
import QtQuick
import Kiosk
import "../shared/Basket.js" as Basket

Rectangle {
    id: view
    objectName: "orderPayView"
    property bool isFail: false
    property var amount: undefined
    property var failMessage: undefined
    property var failTitle: undefined
    property var retryLabel: undefined
    property var retryAction: null
    property var cart: App.cart !== undefined ? App.cart : null

    property bool failed: false
    property bool started: false

    function start() {
        if (started) return
        started = true
        VerticalParts.log("isFail: " + isFail)
        failed = isFail
    }
    Component.onCompleted: start()

    readonly property real shownAmount: amount !== undefined && amount !== null && !isNaN(Number(amount))
                                        ? Number(amount) : Basket.total(cart)

    function abortOrder() {
        const code = VerticalParts.defaultPaymentMethodCode()
        abort.send({"paymentMethodCode": code === "" ? null : code})
    }
    function closeTop() { App.router.pop() }
    function retry() {
        // A JS function or an object with `run()` (a popup action of the opener).
        if (typeof retryAction === "function") { retryAction(); return }
        if (retryAction && typeof retryAction.run === "function") { retryAction.run(); return }
        App.router.pop()
        App.router.openPopup("Popupk21vCartCoupon", {}, false)
    }

    EngineCommand {
        id: abort
        method: "tender.abortPayment"
        onAnswered: view.failed = true
    }

    width: Scaler.w(900)
    height: content.height + Scaler.h(120)
    radius: Scaler.r(50)
    color: "white"

    Column {
        id: content
        anchors.top: parent.top
        anchors.topMargin: Scaler.h(60)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Scaler.w(810)
        spacing: Scaler.h(30)

        // Pending view.
        SizedText {
            objectName: "payInsertCard"
            visible: !view.failed
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 2
            elide: Text.ElideRight
            value: Intl.texts.insertYourCart
            style: ThemeTextBold.k52
            color: "black"
        }
        SizedText {
            visible: !view.failed
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 2
            elide: Text.ElideRight
            value: Intl.texts.samsungPay
            style: ThemeTextMedium.k37
            color: ThemeColor.grey8B
        }
        // Failed view.
        SizedText {
            objectName: "payFailTitle"
            visible: view.failed
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 2
            elide: Text.ElideRight
            value: view.failTitle !== undefined && view.failTitle !== null ? view.failTitle : Intl.texts.paymentCanceled
            style: ThemeTextBold.k52
            color: "black"
        }
        SizedText {
            objectName: "payFailMessage"
            visible: view.failed
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 3
            elide: Text.ElideRight
            value: view.failMessage !== undefined && view.failMessage !== null ? view.failMessage : Intl.texts.paymentError
            style: ThemeTextMedium.k37
            color: ThemeColor.grey8B
        }

        AnimatedImage {
            objectName: view.failed ? "payCanceledImage" : "payImage"
            width: parent.width
            height: Scaler.h(500)
            fillMode: Image.PreserveAspectFit
            source: view.failed ? VerticalParts.assetUrl("assets/images/SS_pay_order_canceled.jpg")
                                : VerticalParts.payImage()
            playing: !view.failed
        }

        Rectangle {
            objectName: "payAmountBar"
            visible: !view.failed
            width: parent.width
            height: Scaler.h(110)
            radius: Scaler.r(20)
            color: ThemeColor.accent
            SizedText {
                id: payAmountLabel
                anchors.left: parent.left
                anchors.leftMargin: Scaler.w(40)
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.NoWrap
                value: Intl.texts.paymentAmount
                style: ThemeTextBold.k40
                color: "white"
            }
            MoneyText {
                objectName: "payAmount"
                anchors.left: payAmountLabel.right
                anchors.leftMargin: Scaler.w(30)
                anchors.right: parent.right
                anchors.rightMargin: Scaler.w(40)
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                amount: view.shownAmount
                style: ThemeTextBold.k52
                color: "white"
            }
        }
        SizedText {
            visible: !view.failed
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: Intl.texts.waitMoment
            style: ThemeTextMedium.k37
            color: ThemeColor.grey8B
        }
        PrimaryButton {
            objectName: "payCancel"
            visible: !view.failed
            width: parent.width
            height: Scaler.h(124)
            text: Intl.texts.cancellation
            btnColor: "white"
            btnTextColor: ThemeColor.grey70
            btnTextStyle: ThemeTextBold.k46
            borderRadius: Scaler.r(20)
            action: function() { view.abortOrder() }
            Rectangle { anchors.fill: parent; color: "transparent"; radius: Scaler.r(20); border.width: 2; border.color: ThemeColor.greyA7 }
        }
        Row {
            id: failButtons
            visible: view.failed
            width: parent.width
            spacing: Scaler.w(16)
            readonly property real part: (width - spacing) / 3
            PrimaryButton {
                objectName: "payClose"
                width: failButtons.part
                height: Scaler.h(124)
                text: Intl.texts.close
                buttonType: ButtonType.Kind.Link
                btnTextColor: "black"
                btnTextStyle: ThemeTextBold.k46
                borderRadius: Scaler.r(20)
                action: function() { view.closeTop() }
                Rectangle { anchors.fill: parent; color: "transparent"; radius: Scaler.r(20); border.width: 2; border.color: ThemeColor.divider }
            }
            PrimaryButton {
                objectName: "payRetry"
                width: failButtons.part * 2
                height: Scaler.h(124)
                text: view.retryLabel !== undefined && view.retryLabel !== null ? view.retryLabel : Intl.texts.repayPayment
                btnTextStyle: ThemeTextBold.k46
                borderRadius: Scaler.r(20)
                action: function() { view.retry() }
            }
        }
    }
}
