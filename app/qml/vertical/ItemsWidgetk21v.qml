// The item area of the vertical cart page: the header with the way home and the idle
// countdown, the take-out / eat-in switch, and the grid of menu cards (or the empty text).
// A card opens the item-option popup.
import QtQuick
import Kiosk

Item {
    id: area
    property var cart: null
    property bool leaving: false
    readonly property var items: cart ? cart.menuItems : []

    // The countdown lives as long as this area (that is, the cart page).
    IdleCountdown { id: countdown }
    readonly property int remainingSeconds: countdown.remainingSeconds

    function goHome() {
        if (leaving) return
        leaving = true
        App.router.replace("HomeRouteWrapper")
    }
    function openItem(entry) { App.router.openPopup("Popupk21vFood", {"entry": entry}, false) }

    Rectangle {
        id: header
        width: parent.width
        height: Scaler.h(142)
        color: "white"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: ThemeColor.divider }
        Row {
            objectName: "homeCountdown"
            anchors.left: parent.left
            anchors.leftMargin: Scaler.w(37)
            anchors.verticalCenter: parent.verticalCenter
            SizedText {
                value: Intl.texts.home
                wrapMode: Text.NoWrap
                style: ThemeTextBold.k40
                color: "black"
            }
            SizedText {
                objectName: "countdownText"
                wrapMode: Text.NoWrap
                value: Intl.texts ? "(" + Intl.seconds(area.remainingSeconds) + ")" : ""
                style: ThemeTextBold.k40
                color: ThemeColor.accent
            }
        }
        MouseArea {
            objectName: "homeButton"
            x: Scaler.w(37)
            width: Scaler.w(380)
            height: parent.height
            onClicked: area.goHome()
        }
        Tabk21vWidget {
            anchors.right: parent.right
            anchors.rightMargin: Scaler.w(19)
            anchors.verticalCenter: parent.verticalCenter
            settings: App.kioskSettings
            cart: area.cart
        }
    }

    Rectangle {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        color: "#F2F2F2"
        GridView {
            id: grid
            objectName: "menuGrid"
            visible: area.items.length > 0
            anchors.fill: parent
            anchors.leftMargin: Scaler.w(10)
            anchors.topMargin: Scaler.h(14)
            anchors.rightMargin: Scaler.w(1)
            clip: true
            bottomMargin: Scaler.h(274)
            cellWidth: Scaler.w(275)
            cellHeight: Scaler.h(466)
            model: area.items
            delegate: FooditemCardK21vWidget {
                required property var modelData
                required property int index
                objectName: "menuCard:" + index
                entry: modelData
                tapAction: function() { area.openItem(modelData) }
            }
        }
        SizedText {
            objectName: "noItemsFound"
            visible: area.items.length === 0
            anchors.centerIn: parent
            width: Scaler.w(518)
            horizontalAlignment: Text.AlignHCenter
            value: Intl.texts.noItemsFound
            style: ThemeTextMedium.k40
            color: ThemeColor.grey8B
        }
    }
}
