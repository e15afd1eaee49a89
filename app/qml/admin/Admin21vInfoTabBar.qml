// The vertical basic-information tab page.
import QtQuick
import Kiosk

AdminTabs {
    objectName: "Admin21vInfoTabBar"
    large: true
    infoTab: Component { Admin21vInfoSettingsPage {} }
    settingsTab: Component { Admin21vInfoSettingsTab2 {} }
}
