// The vertical home screen: store logo and language button, the advertisement slider, the
// order-type buttons the store offers, the version line and the product logo (which opens
// the admin PIN dialog). An order-type tap leads to the cart page once.
import QtQuick
import Kiosk

Rectangle {
    id: page
    objectName: "Maink21vPage"
    color: "white"
    property var settings: ({})
    property var cart: App.cart !== undefined ? App.cart : null
    property bool leaving: false

    readonly property bool isTakeOut: settings && settings["kiosk.togo.type"] === "1"
    readonly property bool isEatIn: settings && settings["kiosk.hall.type"] === "1"
    readonly property bool isEatInTakeOut: isTakeOut && isEatIn
    readonly property string flagCode: {
        const code = App.admin ? App.admin.languageCode : ""
        return ["en", "ko", "zh", "ja"].indexOf(code) >= 0 ? code : "ko"
    }

    function order(takeout) {
        if (leaving) return
        leaving = true
        if (!takeout && cart) cart.setIsTakeout(false)
        App.router.replace("CartRouteWrapper")
    }

    // The label of an order-type button with its chevron; a long label shrinks to fit.
    component OrderTypeLabel: Row {
        property string label: ""
        property string chevron: ""
        anchors.centerIn: parent
        spacing: Scaler.w(10)
        Image {
            visible: parent.chevron === "left"
            anchors.verticalCenter: parent.verticalCenter
            width: Scaler.small(82); height: width
            sourceSize.width: width; sourceSize.height: height
            source: "qrc:/qt/qml/Kiosk/assets/images/chevron_left.svg"
        }
        SizedText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.parent.width - Scaler.w(40) - (parent.chevron !== "" ? Scaler.small(82) + parent.spacing : 0))
            value: parent.label
            style: ThemeTextBold.k64
            font.letterSpacing: -Scaler.w(1.92)
            height: Scaler.h(100)
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Scaler.sp(24)
            color: "white"
        }
        Image {
            visible: parent.chevron === "right"
            anchors.verticalCenter: parent.verticalCenter
            width: Scaler.small(82); height: width
            sourceSize.width: width; sourceSize.height: height
            source: "qrc:/qt/qml/Kiosk/assets/images/chevron_right.svg"
        }
    }

    Item {
        id: topRow
        anchors.top: parent.top
        width: parent.width
        height: Scaler.h(150)
        StoreLogoWidget {
            anchors.left: parent.left
            anchors.leftMargin: Scaler.w(40)
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            objectName: "languageButton"
            anchors.right: parent.right
            anchors.rightMargin: Scaler.w(40)
            anchors.verticalCenter: parent.verticalCenter
            width: Scaler.small(96)
            height: width
            radius: width / 2
            color: "white"
            border.width: 1
            border.color: ThemeColor.divider
            Image {
                objectName: "languageFlag"
                anchors.centerIn: parent
                width: Scaler.small(80)
                height: width
                source: "qrc:/qt/qml/Kiosk/assets/images/" + page.flagCode + ".png"
                fillMode: Image.PreserveAspectCrop
            }
            MouseArea { anchors.fill: parent; onClicked: App.router.openPopup("SelectLangPopup", {}, true) }
        }
    }

    AdSliderWidget {
        id: slider
        anchors.top: topRow.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }

    Row {
        id: orderRow
        objectName: "orderTypeRow"
        anchors.top: slider.bottom
        anchors.topMargin: Scaler.h(40)
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property real full: page.width - 2 * Scaler.w(40)
        readonly property int shown: (page.isTakeOut ? 1 : 0) + (page.isEatIn ? 1 : 0)
        spacing: Scaler.w(22)
        PrimaryButton {
            objectName: "takeoutButton"
            visible: page.isTakeOut
            width: orderRow.shown > 1 ? (orderRow.full - orderRow.spacing) / 2 : orderRow.full
            height: Scaler.h(178)
            borderRadius: Scaler.r(30)
            action: function() { page.order(true) }
            OrderTypeLabel { label: Intl.texts.packagingOrder; chevron: page.isEatInTakeOut ? "left" : "" }
        }
        PrimaryButton {
            objectName: "eatInButton"
            visible: page.isEatIn
            width: orderRow.shown > 1 ? (orderRow.full - orderRow.spacing) / 2 : orderRow.full
            height: Scaler.h(178)
            borderRadius: Scaler.r(30)
            action: function() { page.order(false) }
            OrderTypeLabel { label: Intl.texts.counterMeal; chevron: page.isEatInTakeOut ? "right" : "" }
        }
    }

    Item {
        anchors.bottom: parent.bottom
        width: parent.width
        height: Scaler.h(120)
        SizedText {
            objectName: "versionLine"
            anchors.left: parent.left
            anchors.leftMargin: Scaler.w(40)
            anchors.verticalCenter: parent.verticalCenter
            value: Intl.texts ? Intl.testVersion("0.3.0") : ""
            style: ThemeTextRegular.k22
            color: ThemeColor.grey8B
        }
        ZuvraAppLogo {
            objectName: "appLogo"
            anchors.right: parent.right
            anchors.rightMargin: Scaler.w(40)
            anchors.verticalCenter: parent.verticalCenter
            MouseArea {
                anchors.fill: parent
                onClicked: App.router.openPopup("Admin21vPinDialog", {}, false)
            }
        }
    }
}
