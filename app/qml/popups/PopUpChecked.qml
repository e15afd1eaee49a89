// The points-saved notice. One second after it is made it closes its own route and opens
// the receipt question; when it is already gone by then, nothing happens.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    dismissible: false
    readonly property bool horizontal: App.isHorizontalLayout

    OneShot {
        id: leadOn
        interval: 1000
        Component.onCompleted: start()
        onFired: {
            if (!App.router.isOpen(popup.handle)) return
            popup.close()
            App.router.openPopup("PopUpOrderReceiptIssue", {}, false)
        }
    }

    Rectangle {
        objectName: "checkedBox"
        width: Scaler.w(popup.horizontal ? 430 : 860)
        height: Scaler.h(popup.horizontal ? 260 : 600)
        radius: Scaler.r(popup.horizontal ? 26 : 50)
        color: "white"
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: Scaler.h(popup.horizontal ? 40 : 150)
            spacing: Scaler.h(popup.horizontal ? 30 : 73)
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Scaler.small(popup.horizontal ? 80 : 162)
                height: width
                radius: width / 2
                clip: true
                color: ThemeColor.accent
                Image {
                    anchors.fill: parent
                    source: "qrc:/qt/qml/Kiosk/assets/images/check.png"
                    fillMode: Image.PreserveAspectFit
                }
            }
            SizedText {
                objectName: "checkedText"
                anchors.horizontalCenter: parent.horizontalCenter
                value: Intl.texts.pointsEarned
                style: popup.horizontal ? ThemeTextBold.k24 : ThemeTextBold.k52
                font.letterSpacing: -Scaler.w(popup.horizontal ? 0.7 : 1.52)
                color: "black"
            }
        }
    }
}
