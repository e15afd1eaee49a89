// The take-out / eat-in switch of the basket column: a grey pill with the offered order
// types; the selected one follows the cart's take-out flag and a tap sets it.
import QtQuick
import Kiosk

Rectangle {
    id: root
    property var settings: ({})
    property var cart: null
    readonly property bool takeOut: settings !== null && settings["kiosk.togo.type"] === "1"
    readonly property bool eatIn: settings !== null && settings["kiosk.hall.type"] === "1"
    readonly property bool both: takeOut && eatIn
    readonly property bool isTakeout: cart ? cart.isTakeout : true
    // Built once per build: the take-out text when offered, then the eat-in text.
    readonly property var texts: {
        const list = []
        if (takeOut) list.push(Intl.texts.packagingOrder)
        if (eatIn) list.push(Intl.texts.counterMeal)
        return list
    }
    width: Scaler.w(both ? 165 : 90)
    height: Scaler.h(44)
    radius: Scaler.r(10)
    color: "#F0F0F0"

    component Tab: Rectangle {
        id: tab
        property string label: ""
        property bool selected: false
        property bool value: true
        width: Scaler.w(78)
        height: Scaler.h(36)
        radius: Scaler.r(6)
        color: selected ? ThemeColor.accent : "transparent"
        SizedText {
            anchors.centerIn: parent
            width: parent.width - Scaler.w(4)
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            value: tab.label
            style: ThemeTextBold.k16
            color: tab.selected ? "white" : "black"
            // A long order type takes two lines before it shrinks, never under the smallest
            // text size; past that it elides.
            wrapMode: Text.Wrap
            maximumLineCount: 2
            fontSizeMode: Text.Fit
            minimumPixelSize: Scaler.sp(10)
            elide: Text.ElideRight
        }
        MouseArea { anchors.fill: parent; onClicked: if (root.cart) root.cart.setIsTakeout(tab.value) }
    }
    Row {
        anchors.centerIn: parent
        spacing: 0
        Tab {
            objectName: "takeOutTab"
            visible: root.takeOut
            label: root.texts.length > 0 ? root.texts[0] : ""
            selected: root.isTakeout
            value: true
        }
        Tab {
            objectName: "eatInTab"
            visible: root.eatIn
            label: root.texts.length > 0 ? root.texts[root.texts.length - 1] : ""
            selected: !root.isTakeout
            value: false
        }
    }
}
