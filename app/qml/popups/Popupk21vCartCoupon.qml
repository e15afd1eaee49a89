// The vertical cart review before paying: the basket as item cards, the total and the pay
// button; while a payment runs, the payment view in its place. A touch outside does not
// close it.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    dismissible: false
    property var cart: App.cart !== undefined ? App.cart : null
    property bool paymentShown: false
    property bool paymentFailed: false
    property bool payStarted: false

    function onStatus(status) {
        VerticalParts.log("payment result: " + status + " " + paymentFailed)
        if (status === "pending") {
            paymentFailed = false
            paymentShown = true
        } else if (status === "fail") {
            paymentShown = false
            failDelay.active = false
            failDelay.active = true
        }
    }
    function pay() {
        if (!cart || cart.basket.length === 0 || cart.isPaying) return
        payStarted = true
        cart.pay()
    }

    Connections {
        target: popup.payStarted ? popup.cart : null
        function onPayStatusReported(status) { popup.onStatus(status) }
    }
    // The failed view is a new view: the removal and this wait make one.
    Loader {
        id: failDelay
        active: false
        sourceComponent: OneShot {
            interval: 100
            Component.onCompleted: start()
            onFired: {
                popup.paymentFailed = true
                popup.paymentShown = true
            }
        }
    }

    PopupLayout {
        Item {
            width: popup.paymentShown ? payLoader.width : review.width
            height: popup.paymentShown ? payLoader.height : review.height
            CartReviewk21v {
                id: review
                visible: !popup.paymentShown
                cart: popup.cart
                closeAction: function() { popup.close() }
                payAction: function() { popup.pay() }
            }
            Loader {
                id: payLoader
                active: popup.paymentShown
                sourceComponent: OrderPayk21vView { isFail: popup.paymentFailed }
            }
        }
    }
}
