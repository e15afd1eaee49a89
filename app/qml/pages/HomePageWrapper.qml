// The home route: the horizontal or vertical home page, chosen when it is built, given the
// kiosk settings; after its first frame it reloads the texts.
import QtQuick
import Kiosk

Item {
    id: wrapper
    component Horizontal: MainPage { settings: App.kioskSettings }
    component Vertical: Maink21vPage { settings: App.kioskSettings }
    Loader {
        anchors.fill: parent
        Component.onCompleted: sourceComponent = App.isHorizontalLayout ? horizontal : vertical
    }
    Component { id: horizontal; Horizontal {} }
    Component { id: vertical; Vertical {} }
    FirstFrame { onShown: App.reloadTexts() }
}
