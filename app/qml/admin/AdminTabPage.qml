// The horizontal basic-information tab page.
import QtQuick
import Kiosk

AdminTabs {
    objectName: "AdminTabPage"
    large: false
    infoTab: Component { AdminInfoSettings {} }
    settingsTab: Component { AdminInfoSettingsTab2 {} }
}
