// The admin main page of both layouts: date, store-open line and the ways on (returns,
// basic information, back home); the vertical page adds program exit and logout. Holds no
// state; the date is taken when the page is drawn.
import QtQuick
import Kiosk

Rectangle {
    id: page
    property bool large: false
    color: "white"
    readonly property real side: Scaler.w(large ? 60 : 40)
    readonly property real buttonHeight: Scaler.h(large ? 130 : 60)
    readonly property var buttonStyle: large ? ThemeTextBold.k40 : ThemeTextBold.k20
    readonly property string dateText: AdminScreens.today()

    Item {
        id: header
        x: page.side
        width: page.width - 2 * page.side
        height: Scaler.h(page.large ? 160 : 80)
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: page.large ? storeLogo : appLogo
        }
        Component { id: appLogo; ZuvraAppLogo { objectName: "adminAppLogo" } }
        Component { id: storeLogo; StoreLogoWidget { objectName: "adminStoreLogo" } }
        PrimaryButton {
            objectName: "exitSetup"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Scaler.w(page.large ? 260 : 130)
            height: Scaler.h(page.large ? 90 : 44)
            btnColor: "black"
            btnTextStyle: page.large ? ThemeTextBold.k34 : ThemeTextBold.k18
            text: Intl.texts.exitSetup
            action: function() { AdminScreens.exitSetup() }
        }
    }
    Rectangle {
        id: divider
        anchors.top: header.bottom
        width: page.width
        height: 1
        color: ThemeColor.divider
    }
    Column {
        anchors.top: divider.bottom
        anchors.topMargin: Scaler.h(page.large ? 120 : 30)
        x: page.side
        width: page.width - 2 * page.side
        spacing: Scaler.h(page.large ? 30 : 12)
        SizedText {
            objectName: "adminDate"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            style: page.large ? ThemeTextBold.k64 : ThemeTextBold.k36
            color: ThemeColor.darkText
            value: page.dateText
        }
        SizedText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            style: page.large ? ThemeTextMedium.k36 : ThemeTextMedium.k18
            color: ThemeColor.accent
            value: Intl.texts.storeIsOpen
        }
        Item { width: 1; height: Scaler.h(page.large ? 60 : 10) }
        Repeater {
            model: [
                { name: "cancelManagement", page: page.large ? "Admin21vReturnPage" : "AdminReturnPage" },
                { name: "basicInfoManagemnet", page: page.large ? "Admin21vInfoTabBar" : "AdminTabPage" }
            ]
            Rectangle {
                required property var modelData
                objectName: modelData.name
                width: parent.width
                height: page.buttonHeight
                radius: Scaler.r(8)
                color: area.pressed ? "#F2F2F2" : "white"
                border.width: 1
                border.color: ThemeColor.divider
                SizedText {
                    anchors.left: parent.left
                    anchors.leftMargin: Scaler.w(page.large ? 40 : 20)
                    anchors.verticalCenter: parent.verticalCenter
                    style: page.buttonStyle
                    color: ThemeColor.darkText
                    value: Intl.texts[modelData.name]
                }
                SizedText {
                    anchors.right: parent.right
                    anchors.rightMargin: Scaler.w(page.large ? 40 : 20)
                    anchors.verticalCenter: parent.verticalCenter
                    style: page.buttonStyle
                    color: ThemeColor.grey8B
                    value: "›"
                }
                MouseArea { id: area; anchors.fill: parent; onClicked: AdminScreens.openPage(modelData.page) }
            }
        }
        Repeater {
            model: page.large ? ["updateInfo", "exitProgram", "deleteLoginInfo"] : ["updateInfo"]
            PrimaryButton {
                required property string modelData
                objectName: modelData
                width: parent.width
                height: page.buttonHeight
                buttonType: ButtonType.Ghost
                hasBorderColor: true
                borderColor: ThemeColor.greyA7
                borderRadius: Scaler.r(8)
                btnTextStyle: page.buttonStyle
                text: Intl.texts[modelData]
                action: function() {
                    if (modelData === "exitProgram") AdminScreens.openConfirmation("AdminConfirmExitPopup")
                    else if (modelData === "deleteLoginInfo") AdminScreens.openConfirmation("AdminConfirmLogoutPopup")
                    else AdminScreens.updateInfo()
                }
            }
        }
    }
}
