// The vertical order-completed popup: it plays the payment-finished prompt after its first
// frame and goes home once, by the home button or after ten seconds, clearing the sale's
// receipt number and id. A touch outside does not close it.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    dismissible: false
    property var cart: App.cart !== undefined ? App.cart : null
    property bool goingHome: false

    function _goHome() {
        if (goingHome) return
        if (cart) cart.clearSale()
        goingHome = true
        const route = App.router.currentRouteName
        VerticalParts.log("current route: " + route)
        if (route !== "CartRouteWrapper") return
        VerticalParts.stopPrompt()
        homeDelay.start()
    }

    FirstFrame {
        onShown: {
            App.playPayFinish()
            if (!popup.goingHome) returnTimer.start()
        }
    }
    OneShot { id: returnTimer; interval: 10000; onFired: popup._goHome() }
    OneShot { id: homeDelay; interval: 300; onFired: App.router.replace("HomeRouteWrapper") }

    Rectangle {
        objectName: "completedBox"
        width: Scaler.w(900)
        height: column.height + Scaler.h(160)
        radius: Scaler.r(50)
        color: "white"
        Column {
            id: column
            anchors.centerIn: parent
            width: Scaler.w(810)
            spacing: Scaler.h(40)
            SizedText {
                objectName: "completedTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: Intl.texts.orderCompleted
                style: ThemeTextBold.k59
                maximumLineCount: 2
                elide: Text.ElideRight
                color: "black"
            }
            SizedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: Intl.texts.notifyWhenCompleted
                style: ThemeTextMedium.k37
                maximumLineCount: 6
                elide: Text.ElideRight
                color: ThemeColor.grey8B
            }
            AnimatedImage {
                objectName: "completedImage"
                width: parent.width
                height: Scaler.h(600)
                fillMode: Image.PreserveAspectFit
                source: VerticalParts.orderCompleteImage()
            }
            PrimaryButton {
                objectName: "completedHome"
                width: parent.width
                height: Scaler.h(124)
                btnColor: "white"
                buttonType: popup.goingHome ? ButtonType.Kind.Disabled : ButtonType.Kind.Main
                borderRadius: Scaler.r(20)
                action: function() { popup._goHome() }
                Rectangle { anchors.fill: parent; color: "transparent"; radius: Scaler.r(20); border.width: 2; border.color: ThemeColor.greyA7 }
                FitLabel { value: Intl.texts.atHome; color: popup.goingHome ? ThemeColor.greyA7 : ThemeColor.grey70 }
            }
        }
    }
}
