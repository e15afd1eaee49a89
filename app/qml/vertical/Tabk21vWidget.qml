// The take-out / eat-in switch of the vertical cart page: the offered tabs in a grey box;
// the highlighted one follows the cart's take-out flag.
import QtQuick
import Kiosk

Rectangle {
    id: tabs
    property var settings: ({})
    property var cart: null
    readonly property bool togo: settings && settings["kiosk.togo.type"] === "1"
    readonly property bool hall: settings && settings["kiosk.hall.type"] === "1"
    readonly property var labels: {
        const texts = Intl.texts
        const list = []
        if (togo) list.push(texts.packagingOrder)
        if (hall) list.push(texts.counterMeal)
        return list
    }
    readonly property bool takeout: cart ? cart.isTakeout === true : true
    visible: labels.length > 0
    width: Scaler.w(labels.length > 1 ? 322 : 170)
    height: Scaler.h(90)
    radius: Scaler.r(20)
    color: "#F2F2F2"

    component Tab: Rectangle {
        property string label: ""
        property bool on: false
        property bool takeoutTab: true
        width: Scaler.w(152)
        height: Scaler.h(72)
        radius: Scaler.r(14)
        color: on ? ThemeColor.accent : "transparent"
        SizedText {
            anchors.fill: parent
            anchors.margins: Scaler.w(6)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Scaler.sp(14)
            value: parent.label
            style: ThemeTextBold.k30
            color: parent.on ? "white" : "black"
        }
        MouseArea { anchors.fill: parent; onClicked: if (tabs.cart) tabs.cart.setIsTakeout(parent.takeoutTab) }
    }

    Row {
        anchors.centerIn: parent
        spacing: Scaler.w(2)
        Tab { objectName: "tabTakeout"; visible: tabs.togo; label: tabs.labels[0] || ""; on: tabs.takeout; takeoutTab: true }
        Tab { objectName: "tabEatIn"; visible: tabs.hall; label: tabs.labels[tabs.labels.length - 1] || ""; on: !tabs.takeout; takeoutTab: false }
    }
}
