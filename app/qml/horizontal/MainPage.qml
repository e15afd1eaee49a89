// The 10-inch home screen: the advertisement slider, and beside it the language flag, the
// store logo, the order-type buttons and the version with the app logo. Take-out and eat-in
// lead to the cart page (eat-in first turns the take-out flag off); the flag opens the
// language choice, the app logo the admin PIN page.
import QtQuick
import Kiosk

Item {
    id: page
    objectName: "MainPage"
    property var settings: ({})
    readonly property var cart: App.cart
    readonly property bool takeOut: settings !== null && settings["kiosk.togo.type"] === "1"
    readonly property bool eatIn: settings !== null && settings["kiosk.hall.type"] === "1"
    readonly property bool both: takeOut && eatIn
    readonly property string flagCode: {
        const code = App.admin ? App.admin.languageCode : ""
        return ["en", "ko", "zh", "ja"].indexOf(code) >= 0 ? code : "ko"
    }
    // One navigation per tap burst: the page is replaced, later taps find it leaving.
    property bool leaving: false
    property int langHandle: -1
    property int pinHandle: -1
    width: Scaler.w(1024)
    height: Scaler.h(600)

    function chooseTakeOut() {
        if (leaving) return
        leaving = true
        App.router.replace("CartRouteWrapper")
    }
    function chooseEatIn() {
        if (leaving) return
        leaving = true
        if (cart) cart.setIsTakeout(false)
        App.router.replace("CartRouteWrapper")
    }
    function openLanguages() {
        if (leaving || App.router.isOpen(langHandle)) return
        langHandle = App.router.openPopup("SelectLangPopup", {}, true)
    }
    // The admin PIN page rises into place; a tap outside does not close it.
    function _buildAdminPassPopup() {
        if (leaving || App.router.isOpen(pinHandle)) return
        pinHandle = App.router.openPopup("AdminLoginPage", { "rises": true }, false)
    }

    Horizontal10InchLayout {
        center: Component { AdSliderWidget {} }
        rightPanel: Component {
            Item {
            Item {
                id: panel
                anchors.fill: parent
                anchors.leftMargin: Scaler.w(16)
                readonly property real topHeight: flag.height + logo.height + Scaler.h(10)
                Rectangle {
                    id: flag
                    objectName: "languageButton"
                    anchors.right: parent.right
                    anchors.rightMargin: Scaler.w(10)
                    width: Scaler.small(44); height: width
                    radius: width / 2
                    color: "white"
                    border.width: 1
                    border.color: "#D6D6D6"
                    Image {
                        objectName: "languageFlag"
                        anchors.fill: parent
                        anchors.margins: Scaler.small(4)
                        source: "qrc:/qt/qml/Kiosk/assets/images/" + page.flagCode + ".png"
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                    }
                    MouseArea { anchors.fill: parent; onClicked: page.openLanguages() }
                }
                StoreLogoWidget {
                    id: logo
                    anchors.top: flag.bottom
                    anchors.topMargin: Scaler.h(10)
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Scaler.w(200); height: Scaler.h(83)
                }
                // The space left below the logo: the buttons end its upper half.
                Item {
                    id: upper
                    anchors.top: logo.bottom
                    width: parent.width
                    height: (parent.height - panel.topHeight) / 2
                    Row {
                        objectName: "orderTypeRow"
                        anchors.bottom: parent.bottom
                        width: parent.width
                        spacing: page.both ? Scaler.w(10) : 0
                        readonly property real buttonWidth: page.both ? (width - spacing) / 2 : width
                        PrimaryButton {
                            objectName: "takeOutButton"
                            visible: page.takeOut
                            width: parent.buttonWidth
                            height: Scaler.h(70)
                            borderRadius: Scaler.r(10)
                            text: Intl.texts.packagingOrder
                            btnTextStyle: ThemeTextBold.k26
                            leftIcon: page.both ? "qrc:/qt/qml/Kiosk/assets/images/chevron_left.svg" : ""
                            action: function() { page.chooseTakeOut() }
                        }
                        PrimaryButton {
                            objectName: "eatInButton"
                            visible: page.eatIn
                            width: parent.buttonWidth
                            height: Scaler.h(70)
                            borderRadius: Scaler.r(10)
                            text: Intl.texts.counterMeal
                            btnTextStyle: ThemeTextBold.k26
                            rightIcon: page.both ? "qrc:/qt/qml/Kiosk/assets/images/chevron_right.svg" : ""
                            action: function() { page.chooseEatIn() }
                        }
                    }
                }
                Item {
                    anchors.top: upper.bottom
                    anchors.bottom: parent.bottom
                    width: parent.width
                    SizedText {
                        objectName: "versionText"
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        value: Intl.texts && Intl.testVersion("0.3.0")
                        style: ThemeTextMedium.k10
                        color: "#A7A7A7"
                    }
                    ZuvraAppLogo {
                        objectName: "appLogo"
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        MouseArea { anchors.fill: parent; onClicked: page._buildAdminPassPopup() }
                    }
                }
            }
            }
        }
    }
}
