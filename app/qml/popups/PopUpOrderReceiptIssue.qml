// The receipt question (vertical look on both layouts). Print, no receipt and the end of
// ten seconds each close this popup's own route and open the receipt popup, once; a timer
// whose popup is gone does nothing.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    dismissible: false
    property bool ledOn: false

    function leadOn() {
        if (ledOn || !App.router.isOpen(popup.handle)) return
        ledOn = true
        popup.close()
        App.router.openPopup("PopUpk21vOrderReceipt", {}, false)
    }

    OneShot {
        interval: 10000
        Component.onCompleted: start()
        onFired: popup.leadOn()
    }

    Rectangle {
        objectName: "receiptIssueBox"
        width: popup.width - 2 * Scaler.w(85)
        height: popup.height - 2 * Scaler.h(200)
        radius: Scaler.r(50)
        color: "white"
        Column {
            anchors.centerIn: parent
            width: Scaler.w(860)
            spacing: 0
            SizedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: Intl.texts.receiptIssueGuide
                style: ThemeTextBold.k52
                font.letterSpacing: -Scaler.w(1)
                color: "black"
            }
            SizedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.StyledText
                value: (Intl.texts, Intl.accented("receiptSkipGuide", "#E95B1A"))
                style: ThemeTextBold.k52
                font.letterSpacing: -Scaler.w(1)
                color: "black"
            }
            Item { width: 1; height: Scaler.h(37) }
            SizedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: Intl.texts.receiptAutoClose
                style: ThemeTextBold.k37
                font.letterSpacing: -Scaler.w(1)
                color: "#6E6E6E"
            }
            Item { width: 1; height: Scaler.h(60) }
            Row {
                id: buttons
                width: parent.width
                spacing: Scaler.w(10)
                readonly property real part: (width - spacing) / 4
                PrimaryButton {
                    objectName: "receiptIssue"
                    text: Intl.texts.issueReceipt
                    width: buttons.part
                    height: Scaler.h(130)
                    btnColor: "white"
                    btnTextColor: ThemeColor.darkText
                    btnTextStyle: ThemeTextBold.k46
                    borderRadius: Scaler.r(20)
                    action: function() { popup.leadOn() }
                    Rectangle { anchors.fill: parent; color: "transparent"; radius: Scaler.r(20); border.width: 1; border.color: "#D1D1D1" }
                }
                PrimaryButton {
                    objectName: "receiptSkip"
                    text: Intl.texts.skipReceipt
                    width: buttons.part * 3
                    height: Scaler.h(130)
                    btnTextStyle: ThemeTextBold.k46
                    borderRadius: Scaler.r(20)
                    action: function() { popup.leadOn() }
                }
            }
        }
    }
}
