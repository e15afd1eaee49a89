// The vertical receipt choice after a paid order: the card receipt or the order-number
// ticket. Opening it sends the sale's user information again; a print button stops the
// voice prompt, prints, and opens the order-completed popup whatever the print answered.
// While a print is outstanding the buttons send nothing more; without a receipt number
// nothing is printed and the completed popup still opens. A touch outside does not close it.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    dismissible: false
    property var cart: App.cart !== undefined ? App.cart : null
    property bool completedOpened: false

    function text(value) { return value === undefined || value === null ? "" : String(value) }
    Component.onCompleted: {
        const phone = cart ? text(cart.phoneNum) : ""
        userInfo.send({"isPacking": cart ? cart.isTakeout === true : true,
                       "salesId": cart ? text(cart.salesId) : "",
                       "userPhoneNo": phone === "" ? null : phone})
    }

    function print(simple) {
        if (printer.outstanding > 0) return
        VerticalParts.stopPrompt()
        const receiptNo = cart ? text(cart.receiptNo) : ""
        if (receiptNo === "") {
            VerticalParts.log("no receipt number: nothing to print")
            openCompleted()
            return
        }
        printer.send(simple ? {"receiptNo": receiptNo, "simple": true} : {"receiptNo": receiptNo})
    }
    function openCompleted() {
        if (completedOpened) return
        completedOpened = true
        App.router.openPopup("PopUpk21vOrderCompleted", {}, false)
    }

    EngineCommand { id: userInfo; method: "tender.setPaymentUserInfo" }
    EngineCommand { id: printer; method: "device.printReceipt"; onAnswered: popup.openCompleted() }

    Rectangle {
        objectName: "receiptBox"
        width: Scaler.w(900)
        height: column.height + Scaler.h(200)
        radius: Scaler.r(50)
        color: "white"
        Column {
            id: column
            anchors.centerIn: parent
            width: Scaler.w(780)
            spacing: Scaler.h(80)
            SizedText {
                objectName: "receiptQuestion"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: Intl.texts.selectReceipt
                style: ThemeTextBold.k52
                maximumLineCount: 4
                elide: Text.ElideRight
                color: "black"
            }
            Row {
                id: buttons
                width: parent.width
                spacing: Scaler.w(12)
                readonly property real part: (width - spacing) / 4
                PrimaryButton {
                    objectName: "receiptOnly"
                    width: buttons.part
                    height: Scaler.h(130)
                    btnColor: "white"
                    borderRadius: Scaler.r(20)
                    action: function() { popup.print(false) }
                    Rectangle { anchors.fill: parent; color: "transparent"; radius: Scaler.r(20); border.width: 2; border.color: ThemeColor.divider }
                    FitLabel { value: Intl.texts.justReceipt; color: "black" }
                }
                PrimaryButton {
                    objectName: "receiptTicket"
                    width: buttons.part * 3
                    height: Scaler.h(130)
                    borderRadius: Scaler.r(20)
                    action: function() { popup.print(true) }
                    FitLabel { value: Intl.texts.orderNumTicket; color: "white" }
                }
            }
        }
    }
}
