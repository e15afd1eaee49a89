// The category column of the vertical cart page: store logo and the scrollable category
// list; the selected row is bold orange with a bar at its right edge.
import QtQuick
import Kiosk
import "Lines.js" as Lines

Rectangle {
    id: column
    property var cart: null
    readonly property var categories: cart ? cart.categories : []
    readonly property string selectedId: cart && cart.selectedCategory ? Lines.text(cart.selectedCategory.menuGroupId) : ""
    color: "white"

    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: ThemeColor.divider }

    StoreLogoWidget {
        id: logo
        y: Scaler.h(42)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Scaler.w(185)
        height: Scaler.h(77)
    }

    ListView {
        id: list
        objectName: "categoryList"
        anchors.top: logo.bottom
        anchors.topMargin: Scaler.h(72)
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Scaler.w(29)
        anchors.rightMargin: 1
        clip: true
        bottomMargin: Scaler.h(274)
        model: column.categories
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            readonly property string groupName: Lines.text(modelData.menuGroupId) === "-1" ? Intl.texts.entire : Lines.text(modelData.menuGroupName)
            readonly property bool selected: Lines.text(modelData.menuGroupId) === column.selectedId
            objectName: "category:" + Lines.text(modelData.menuGroupId)
            width: list.width
            height: label.height + Scaler.h(70)
            SizedText {
                id: label
                property bool storeData: true
                width: parent.width - Scaler.w(24)
                maximumLineCount: 3
                elide: Text.ElideRight
                value: row.groupName
                style: row.selected ? ThemeTextBold.k36 : ThemeTextMedium.k36
                color: row.selected ? ThemeColor.accent : ThemeColor.darkText
            }
            Rectangle {
                objectName: "categoryBar"
                anchors.right: parent.right
                y: 0
                width: Scaler.w(10)
                height: Scaler.h(row.selected ? (row.groupName.length >= 10 ? 90 : 45) : 0)
                radius: Scaler.r(8)
                color: ThemeColor.accent
                Behavior on height { NumberAnimation { duration: 300 } }
                Rectangle { anchors.right: parent.right; width: parent.radius; height: parent.height; color: parent.color }
            }
            MouseArea { anchors.fill: parent; onClicked: if (column.cart) column.cart.setCategory(row.modelData) }
        }
    }
}
