// The vertical cart page: the category column and the item area, the sliding basket panel
// over them, and the bottom bar with the clear-basket control, the total and the pay button.
import QtQuick
import Kiosk
import "../shared/Basket.js" as Basket

Rectangle {
    id: page
    objectName: "Cartk21vPage"
    color: "white"
    property var cart: App.cart !== undefined ? App.cart : null
    readonly property bool panelOpen: cart ? cart.isPanelOpen === true : false
    readonly property bool hasLines: cart ? cart.basket.length > 0 : false
    readonly property real mainHeight: height - Scaler.h(200)
    property int reviewHandle: -1

    function openReview() {
        if (!hasLines) return
        if (reviewHandle >= 0 && App.router.isOpen(reviewHandle)) return
        reviewHandle = App.router.openPopup("Popupk21vCartCoupon", {}, false)
    }
    function openClearQuestion() {
        if (!hasLines) return
        App.router.openPopup("ClearCartPopup", {"confirmAction": function() { page.confirmClear() }}, true)
    }
    function confirmClear() {
        if (cart) cart.clearBasket()
        App.router.pop()
        clearImage.playOnce()
    }

    Row {
        id: mainRow
        objectName: "cartMainRow"
        width: parent.width
        height: page.mainHeight - (page.panelOpen ? Scaler.h(470) : 0)
        CategoriesWidgetk21v {
            width: Scaler.w(244)
            height: parent.height
            cart: page.cart
        }
        ItemsWidgetk21v {
            width: Scaler.w(836)
            height: parent.height
            cart: page.cart
        }
    }

    // The basket panel: it rises with the first line and sinks when the basket empties; the
    // customer cannot move it.
    Item {
        id: panel
        objectName: "basketPanel"
        anchors.bottom: bottomBar.top
        width: parent.width
        height: Scaler.h(page.panelOpen ? 513 : 54)
        Behavior on height { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        clip: true
        Rectangle {
            width: parent.width
            height: Scaler.h(513) + Scaler.r(30)
            radius: Scaler.r(30)
            color: "#F7F7F7"
            border.width: 1
            border.color: "#E0E0E0"
        }
        Panelk21vWidget { width: parent.width; cart: page.cart }
    }

    Rectangle {
        id: bottomBar
        objectName: "bottomBar"
        anchors.bottom: parent.bottom
        width: parent.width
        height: Scaler.h(200)
        color: "white"
        Row {
            id: clearRow
            anchors.left: parent.left
            anchors.leftMargin: Scaler.w(24)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Scaler.w(26)
            AnimatedImage {
                id: clearImage
                objectName: "clearCartImage"
                width: Scaler.small(140)
                height: width
                source: VerticalParts.assetUrl("assets/gif/text_arrow/215_H_140_KR.gif")
                playing: false
                currentFrame: 0
                fillMode: Image.PreserveAspectFit
                function playOnce() {
                    currentFrame = 0
                    playing = true
                    stopper.active = false
                    stopper.active = true
                }
                MouseArea { anchors.fill: parent; onClicked: page.openClearQuestion() }
                Loader {
                    id: stopper
                    active: false
                    sourceComponent: OneShot {
                        interval: 1000
                        Component.onCompleted: start()
                        onFired: { clearImage.playing = false; clearImage.currentFrame = 0 }
                    }
                }
            }
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: Scaler.w(2); height: Scaler.h(60); color: ThemeColor.divider }
        }
        // The total takes all the room between the divider and the pay button.
        Item {
            anchors.left: clearRow.right
            anchors.leftMargin: Scaler.w(24)
            anchors.right: payButton.left
            anchors.rightMargin: Scaler.w(40)
            anchors.verticalCenter: parent.verticalCenter
            height: Scaler.h(100)
            Rectangle {
                anchors.right: parent.right
                y: Scaler.h(56)
                width: Math.min(parent.width, Scaler.w(279))
                height: Scaler.h(36)
                color: "#FDE3D6"
            }
            MoneyText {
                objectName: "basketTotal"
                anchors.fill: parent
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                amount: Basket.total(page.cart)
                style: ThemeTextBold.k64
                color: "black"
            }
        }
        PrimaryButton {
            id: payButton
            objectName: "payButton"
            anchors.right: parent.right
            anchors.rightMargin: Scaler.w(26)
            anchors.verticalCenter: parent.verticalCenter
            width: Scaler.w(448)
            height: Scaler.h(136)
            borderRadius: Scaler.r(20)
            buttonType: page.hasLines ? ButtonType.Kind.Main : ButtonType.Kind.Disabled
            btnColor: page.hasLines ? ThemeColor.accent : "black"
            action: function() { page.openReview() }
            FitLabel { value: Intl.texts.makePayment; style: ThemeTextBold.k57; color: "white" }
        }
    }
}
