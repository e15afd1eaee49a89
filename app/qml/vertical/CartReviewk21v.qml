// The review view of the vertical cart review popup: header with the line count and the
// close box, the item cards, and the bottom block with the totals, the empty-basket control
// and the pay button.
import QtQuick
import Kiosk
import "../shared/Basket.js" as Basket

Rectangle {
    id: review
    objectName: "cartReview"
    property var cart: null
    property var closeAction: null
    property var payAction: null
    property bool emptying: false
    readonly property var lines: cart ? cart.basket : []
    readonly property real total: Basket.total(cart)
    width: Scaler.w(980)
    height: Scaler.h(1700)
    radius: Scaler.r(50)
    color: "white"

    function close() { if (typeof closeAction === "function") closeAction() }
    function askEmpty() {
        if (lines.length === 0 || emptying) return
        App.router.openPopup("ClearCartPopup", {"confirmAction": function() { review.empty() }}, true)
    }
    // Close the question, play the picture for a second, then empty and close the review.
    function empty() {
        if (emptying) return
        emptying = true
        App.router.pop()
        emptyImage.currentFrame = 0
        emptyImage.playing = true
        emptyDelay.active = true
    }
    Loader {
        id: emptyDelay
        active: false
        sourceComponent: OneShot {
            interval: 1000
            Component.onCompleted: start()
            onFired: {
                if (review.cart) review.cart.clearBasket()
                emptyImage.playing = false
                review.close()
            }
        }
    }

    Item {
        id: header
        x: Scaler.w(50)
        y: Scaler.h(50)
        width: parent.width - Scaler.w(100)
        height: Scaler.h(100)
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Scaler.w(16)
            SizedText {
                value: Intl.texts.shoppingBasket
                wrapMode: Text.NoWrap
                style: ThemeTextBold.k52
                color: "black"
            }
            SizedText {
                objectName: "reviewCount"
                anchors.baseline: parent.children[0].baseline
                value: (Intl.texts, Intl.format("lineCount", { count: review.lines.length }))
                wrapMode: Text.NoWrap
                style: ThemeTextBold.k40
                color: ThemeColor.accent
            }
        }
        Rectangle {
            objectName: "reviewClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Scaler.w(180)
            height: Scaler.h(76)
            radius: Scaler.r(38)
            color: "white"
            border.width: 2
            border.color: ThemeColor.accent
            SizedText {
                anchors.fill: parent
                anchors.margins: Scaler.w(10)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.NoWrap
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Scaler.sp(14)
                value: Intl.texts.closingWindow
                style: ThemeTextBold.k30
                color: ThemeColor.accent
            }
            MouseArea { anchors.fill: parent; onClicked: review.close() }
        }
    }
    Rectangle { anchors.top: header.bottom; anchors.topMargin: Scaler.h(20); x: Scaler.w(50); width: header.width; height: 2; color: "black" }

    ListView {
        id: list
        objectName: "reviewList"
        anchors.top: header.bottom
        anchors.topMargin: Scaler.h(22)
        anchors.bottom: bottomBlock.top
        x: Scaler.w(50)
        width: header.width
        clip: true
        visible: review.lines.length > 0
        model: review.cart ? review.cart.basketModel : null
        delegate: OrderPopItemk21vWidget {
            required property var basketLine
            required property int index
            objectName: "reviewLine:" + index
            width: list.width
            item: basketLine
            rowIndex: index
            cart: review.cart
        }
    }
    SizedText {
        objectName: "reviewEmpty"
        visible: review.lines.length === 0
        anchors.centerIn: list
        width: list.width
        horizontalAlignment: Text.AlignHCenter
        value: Intl.texts.shoppingCartEmpty
        style: ThemeTextMedium.k40
        color: ThemeColor.grey8B
    }

    Item {
        id: bottomBlock
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Scaler.h(50)
        x: Scaler.w(50)
        width: header.width
        height: Scaler.h(470)
        Rectangle {
            id: pale
            width: Scaler.w(260)
            height: parent.height
            radius: Scaler.r(20)
            color: "#FDEBE2"
        }
        Column {
            anchors.left: pale.right
            anchors.leftMargin: Scaler.w(30)
            anchors.right: parent.right
            spacing: Scaler.h(14)
            SizedText { value: "Zuvra"; style: ThemeTextMedium.k26; color: ThemeColor.greyA7 }
            Item {
                width: parent.width
                height: Scaler.h(50)
                SizedText {
                    id: orderAmountLabel
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width / 2)
                    wrapMode: Text.NoWrap
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Scaler.sp(24)
                    value: Intl.texts.orderAmount
                    style: ThemeTextMedium.k34
                    color: ThemeColor.darkText
                }
                MoneyText {
                    objectName: "reviewOrderAmount"
                    anchors.left: orderAmountLabel.right
                    anchors.leftMargin: Scaler.w(20)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    amount: review.total
                    style: ThemeTextSemiBold.k36
                    color: ThemeColor.darkText
                }
            }
            Item {
                width: parent.width
                height: Scaler.h(150)
                Row {
                    id: emptyRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Scaler.w(20)
                    AnimatedImage {
                        id: emptyImage
                        objectName: "reviewEmptyImage"
                        width: Scaler.small(140); height: width
                        source: VerticalParts.assetUrl("assets/gif/text_arrow/215_H_140_KR.gif")
                        playing: false
                        currentFrame: 0
                        MouseArea { anchors.fill: parent; onClicked: review.askEmpty() }
                    }
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: Scaler.w(2); height: Scaler.h(60); color: ThemeColor.divider }
                }
                // The total takes the room right of the empty-basket control.
                Item {
                    anchors.left: emptyRow.right
                    anchors.leftMargin: Scaler.w(24)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: Scaler.h(100)
                    Rectangle { anchors.right: parent.right; y: Scaler.h(56); width: Math.min(parent.width, Scaler.w(300)); height: Scaler.h(36); color: "#FDE3D6" }
                    MoneyText {
                        objectName: "reviewTotal"
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignRight
                        verticalAlignment: Text.AlignVCenter
                        amount: review.total
                        style: ThemeTextBold.k64
                        color: "black"
                    }
                }
            }
            PrimaryButton {
                objectName: "reviewPay"
                width: parent.width
                height: Scaler.h(136)
                borderRadius: Scaler.r(20)
                readonly property bool enabledNow: review.lines.length > 0
                buttonType: enabledNow ? ButtonType.Kind.Main : ButtonType.Kind.Disabled
                btnColor: enabledNow ? ThemeColor.accent : ThemeColor.grey70
                action: function() { if (typeof review.payAction === "function") review.payAction() }
                FitLabel { value: Intl.texts.makePayment; style: ThemeTextBold.k57; color: "white" }
            }
        }
    }
}
