// The vertical item-option popup for one menu entry: a spinner while the options load, then
// the item with its description, the quantity and the price, the option groups, and the
// button that puts the configured line into the basket. Each opened popup has its own
// options controller, made once the entry is known. A touch outside does not close it;
// every release inside restarts the idle countdown.
import QtQuick
import Kiosk
import "../vertical/Lines.js" as Lines

PopupFrame {
    id: popup
    dismissible: false
    property var entry: null
    readonly property var options: loader.item

    function close() { App.closePopup(handle) }

    PopupLayout {
        Rectangle {
            objectName: "foodDialog"
            width: Scaler.w(760)
            height: loader.height + Scaler.h(20)
            radius: Scaler.r(50)
            color: "#F2F2F2"
            Loader {
                id: loader
                x: Scaler.w(10)
                y: Scaler.h(10)
                width: Scaler.w(740)
                active: popup.entry !== null && popup.entry !== undefined
                sourceComponent: FoodOptionsk21v { entry: popup.entry; closeAction: function() { popup.close() } }
            }
        }
    }
}
