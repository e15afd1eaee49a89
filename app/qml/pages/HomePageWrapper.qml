// The home route: the horizontal or vertical home page, chosen when it is built, given the
// kiosk settings; after its first frame it reloads the texts.
import QtQuick
import Kiosk

Item {
    id: wrapper
    component Horizontal: MainPage { settings: App.kioskSettings }
    component Vertical: Maink21vPage { settings: App.kioskSettings }
    TwoLooks {
        horizontal: Component { Horizontal {} }
        vertical: Component { Vertical {} }
    }
    FirstFrame { onShown: App.reloadTexts() }
}
