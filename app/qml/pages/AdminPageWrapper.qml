// The admin route: the horizontal or vertical admin page, chosen when it is built; after
// its first frame it reloads the texts.
import QtQuick
import Kiosk

Item {
    component Horizontal: AdminMainPage {}
    component Vertical: Admin21vMainPage {}
    TwoLooks {
        horizontal: Component { Horizontal {} }
        vertical: Component { Vertical {} }
    }
    FirstFrame { onShown: App.reloadTexts() }
}
