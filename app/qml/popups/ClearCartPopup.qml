// The clear-basket question. Cancel closes it. Confirm, horizontal look: empties the basket
// and closes; vertical look: runs the given confirm action only (it closes the popup).
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    property var confirmAction: null
    property var cart: null
    readonly property bool horizontal: App.isHorizontalLayout

    function confirm() {
        if (horizontal) {
            if (cart) cart.clearBasket()
            popup.close()
        } else if (typeof confirmAction === "function") {
            confirmAction()
        }
    }

    Rectangle {
        objectName: "clearCartBox"
        width: Scaler.w(popup.horizontal ? 370 : 750)
        height: Scaler.h(popup.horizontal ? 230 : 600)
        radius: Scaler.r(popup.horizontal ? 20 : 50)
        color: "white"
        readonly property real margin: popup.horizontal ? Scaler.w(20) : Scaler.w(50)
        SizedText {
            objectName: "clearCartQuestion"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: parent.margin
            height: popup.horizontal ? Scaler.h(230 - 52 - 40) - parent.margin : Scaler.h(300)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            value: Intl.texts.emptyShoppingCart
            style: popup.horizontal ? ThemeTextBold.k20 : ThemeTextBold.k52
            color: "black"
        }
        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.bottomMargin: popup.horizontal ? Scaler.h(20) : Scaler.h(50)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Scaler.w(popup.horizontal ? 10 : 8)
            PrimaryButton {
                objectName: "clearCartCancel"
                text: Intl.texts.cancelUser
                buttonType: popup.horizontal ? ButtonType.Kind.Main : ButtonType.Kind.Link
                btnColor: "white"
                btnTextColor: ThemeColor.darkText
                btnTextStyle: popup.horizontal ? ThemeTextBold.k19 : ThemeTextBold.k46
                borderRadius: Scaler.r(popup.horizontal ? 10 : 20)
                width: Scaler.w(popup.horizontal ? 72 : 232)
                height: Scaler.h(popup.horizontal ? 52 : 130)
                action: function() { popup.close() }
            }
            PrimaryButton {
                objectName: "clearCartConfirm"
                text: Intl.texts.doEmptyShoppingCart
                btnTextStyle: popup.horizontal ? ThemeTextBold.k19 : ThemeTextBold.k46
                borderRadius: Scaler.r(popup.horizontal ? 10 : 20)
                // The vertical box is narrower than both buttons at full size: the confirm button yields.
                width: Math.min(Scaler.w(popup.horizontal ? 231 : 510), parent.parent.width - 2 * parent.parent.margin - Scaler.w(popup.horizontal ? 72 : 232) - buttons.spacing)
                height: Scaler.h(popup.horizontal ? 52 : 130)
                action: function() { popup.confirm() }
            }
        }
    }
}
