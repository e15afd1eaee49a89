// The 10-inch order-completed popup: plays the pay-finish prompt when it opens and leads
// home, where the receipt number of the finished order is forgotten.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    property bool leaving: false
    dismissible: false
    Component.onCompleted: App.playPayFinish()
    function goHome() {
        if (leaving) return
        leaving = true
        App.router.replace("HomeRouteWrapper")
        if (App.cart) App.cart.receiptNo = ""
    }
    Rectangle {
        objectName: "completedBox"
        width: Scaler.w(440)
        height: column.height + Scaler.h(56)
        radius: Scaler.r(20)
        color: "white"
        Column {
            id: column
            x: Scaler.w(24); y: Scaler.h(28)
            width: parent.width - Scaler.w(48)
            spacing: Scaler.h(12)
            SizedText { anchors.horizontalCenter: parent.horizontalCenter; value: Intl.texts.orderCompleted; style: ThemeTextBold.k24; color: "black" }
            SizedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: Intl.texts.notifyWhenCompleted
                style: ThemeTextMedium.k14
                color: ThemeColor.grey70
            }
            AnimatedImage {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Scaler.w(324); height: Scaler.h(240)
                source: "qrc:/qt/qml/Kiosk/assets/gif/215_H_810_x_600_receipt.gif"
                fillMode: Image.PreserveAspectFit
            }
            PrimaryButton {
                objectName: "atHome"
                width: parent.width
                height: Scaler.h(54)
                borderRadius: Scaler.r(10)
                buttonType: ButtonType.Kind.Ghost
                hasBorderColor: true
                borderColor: "#A7A7A7"
                text: Intl.texts.atHome
                action: function() { popup.goHome() }
            }
        }
    }
}
