// The item grid of the 10-inch cart page: three cards a row, each 260 units tall with 8
// between; an empty list says so. Only the cards on screen (and a small buffer) exist, so
// only they ask for their pictures. A card opens the item's option popup, once per burst.
import QtQuick
import Kiosk

Rectangle {
    id: root
    property var cart: null
    readonly property var items: cart ? cart.menuItems : []
    property int foodHandle: -1
    color: "#F4F4F4"

    function openFood(item) {
        if (App.router.isOpen(foodHandle)) return
        foodHandle = App.router.openPopup("PopupFood", { "item": item }, false)
    }
    function imageOf(entry) {
        if (entry.imageUrl) return entry.imageUrl
        if (entry.item && entry.item.imageUri) return entry.item.imageUri
        return ""
    }

    SizedText {
        objectName: "noItemsFound"
        visible: root.items.length === 0
        anchors.centerIn: parent
        width: parent.width - Scaler.w(40)
        horizontalAlignment: Text.AlignHCenter
        value: Intl.texts.noItemsFound
        style: ThemeTextMedium.k25
        color: "#A7A7A7"
    }
    GridView {
        id: grid
        objectName: "itemGrid"
        visible: root.items.length > 0
        anchors.fill: parent
        anchors.leftMargin: Scaler.w(8)
        anchors.topMargin: Scaler.h(8)
        cellWidth: (width - Scaler.w(2)) / 3
        cellHeight: Scaler.h(260 + 8)
        cacheBuffer: Scaler.h(268)
        clip: true
        model: root.items
        delegate: Item {
            id: cell
            required property var modelData
            required property int index
            objectName: "itemCell_" + index
            width: grid.cellWidth
            height: grid.cellHeight
            FoodItemCard {
                name: cell.modelData.item ? cell.modelData.item.name : ""
                price: cell.modelData.item ? Number(cell.modelData.item.price) : 0
                image: root.imageOf(cell.modelData)
                isRecommended: !!(cell.modelData.item && cell.modelData.item.isRecommended)
                isSoldOut: !!(cell.modelData.item && cell.modelData.item.soldOut)
                onPressed: function() { root.openFood(cell.modelData) }
            }
        }
    }
}
