// The 10-inch menu and basket page: categories, the item grid and the basket column.
import QtQuick
import Kiosk

Item {
    id: page
    objectName: "CartPage"
    readonly property var cart: App.cart
    width: Scaler.w(1024)
    height: Scaler.h(600)
    Horizontal10InchLayout {
        leftMenu: Component { CategoriesWidget { cart: page.cart } }
        center: Component { ItemsWidget { width: Scaler.w(545); height: Scaler.h(600); cart: page.cart } }
        rightPanel: Component { CartSection { cart: page.cart } }
    }
}
