// The 10-inch receipt choice: both buttons close it, print the receipt of the last sale and
// then open the order-completed popup (also when the print is refused).
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    property bool chosen: false
    dismissible: false
    function choose() {
        if (chosen) return
        chosen = true
        const receiptNo = App.cart ? App.cart.receiptNo : ""
        popup.close()
        HorizontalParts.printReceiptThenComplete(receiptNo)
    }
    Rectangle {
        objectName: "receiptBox"
        width: Scaler.w(440)
        height: column.height + Scaler.h(60)
        radius: Scaler.r(20)
        color: "white"
        Column {
            id: column
            x: Scaler.w(24); y: Scaler.h(30)
            width: parent.width - Scaler.w(48)
            spacing: Scaler.h(28)
            SizedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: Intl.texts.selectReceipt
                style: ThemeTextBold.k22
                color: "black"
            }
            Row {
                spacing: Scaler.w(10)
                readonly property real share: (parent.width - spacing) / 4
                PrimaryButton {
                    objectName: "justReceipt"
                    width: parent.share; height: Scaler.h(64)
                    borderRadius: Scaler.r(10)
                    btnColor: "white"
                    btnTextColor: "black"
                    btnTextStyle: ThemeTextBold.k16
                    text: Intl.texts.justReceipt
                    action: function() { popup.choose() }
                    Rectangle { anchors.fill: parent; radius: parent.borderRadius; color: "transparent"; border.color: "#D6D6D6" }
                }
                PrimaryButton {
                    objectName: "orderNumTicket"
                    width: parent.share * 3; height: Scaler.h(64)
                    borderRadius: Scaler.r(10)
                    btnTextStyle: ThemeTextBold.k19
                    text: Intl.texts.orderNumTicket
                    action: function() { popup.choose() }
                }
            }
        }
    }
}
