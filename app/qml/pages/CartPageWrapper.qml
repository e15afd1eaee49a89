// The cart route: the horizontal or vertical cart page, chosen when it is built. Every
// pointer release on it restarts the idle countdown; after its first frame it plays the
// select-menu prompt and then reloads the texts.
import QtQuick
import Kiosk

Item {
    component Horizontal: CartPage {}
    component Vertical: Cartk21vPage {}
    TwoLooks {
        horizontal: Component { Horizontal {} }
        vertical: Component { Vertical {} }
    }
    PointerReleaseListener {
        objectName: "cartReleaseListener"
        anchors.fill: parent
        z: 1
        onReleased: App.notifyUserActivity()
    }
    FirstFrame { onShown: App.playSelectMenuThenReloadTexts() }
}
