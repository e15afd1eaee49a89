// The admin route: the horizontal or vertical admin page, chosen when it is built; after
// its first frame it reloads the texts.
import QtQuick
import Kiosk

Item {
    component Horizontal: AdminMainPage {}
    component Vertical: Admin21vMainPage {}
    Loader {
        anchors.fill: parent
        Component.onCompleted: sourceComponent = App.isHorizontalLayout ? horizontal : vertical
    }
    Component { id: horizontal; Horizontal {} }
    Component { id: vertical; Vertical {} }
    FirstFrame { onShown: App.reloadTexts() }
}
