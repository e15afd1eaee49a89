// The basic-information tab page of both layouts: header, tab bar (basic information,
// kiosk information) and the two tabs side by side, switched by a tap or a swipe. Every
// opening reloads the admin controller from the settings (not awaited) and shows the first
// tab.
import QtQuick
import QtQuick.Controls
import Kiosk

Rectangle {
    id: page
    property bool large: false
    property Component infoTab
    property Component settingsTab
    // The tab to show at once, without the sliding move (screenshots of the second tab).
    property int currentTab: 0
    onCurrentTabChanged: {
        const list = tabs.contentItem
        const duration = list.highlightMoveDuration
        list.highlightMoveDuration = 0
        tabs.currentIndex = currentTab
        list.highlightMoveDuration = duration
    }
    color: "white"
    Component.onCompleted: AdminScreens.initAdmin()

    AdminHeader {
        id: header
        width: parent.width
        large: page.large
        title: Intl.texts.basicInfoManagemnet
    }
    Rectangle {
        id: bar
        anchors.top: header.bottom
        width: parent.width
        height: Scaler.h(page.large ? 110 : 50)
        color: "white"
        border.width: page.large ? 1 : 0
        border.color: ThemeColor.divider
        Rectangle { visible: !page.large; width: parent.width; height: 1; color: ThemeColor.divider }
        Row {
            anchors.fill: parent
            Repeater {
                model: ["basicInfo", "kioskInfo"]
                Item {
                    required property string modelData
                    required property int index
                    objectName: "tab_" + modelData
                    width: bar.width / 2
                    height: bar.height
                    readonly property bool selected: tabs.currentIndex === index
                    SizedText {
                        id: tabLabel
                        anchors.centerIn: parent
                        style: page.large ? ThemeTextBold.k37 : ThemeTextBold.k19
                        color: parent.selected ? ThemeColor.accent : "black"
                        value: Intl.texts[modelData]
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: page.large ? tabLabel.width : parent.width
                        height: Scaler.h(page.large ? 5 : 3)
                        color: ThemeColor.accent
                        visible: parent.selected
                    }
                    MouseArea { anchors.fill: parent; onClicked: tabs.currentIndex = index }
                }
            }
        }
    }
    SwipeView {
        id: tabs
        objectName: "adminTabs"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        currentIndex: 0
        Loader { sourceComponent: page.infoTab }
        Loader { sourceComponent: page.settingsTab }
    }
}
