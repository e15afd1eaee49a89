// The category column of the 10-inch cart page: the app's logo, the category list with the
// selected one highlighted (its bar grows in 300 ms) and the version. A tap selects a
// category through the cart; the selected one again asks for nothing.
import QtQuick
import Kiosk

Rectangle {
    id: root
    property var cart: null
    readonly property var categories: cart ? cart.categories : []
    readonly property string selectedId: cart && cart.selectedCategory ? String(cart.selectedCategory.menuGroupId) : ""
    color: "white"

    function choose(category) {
        if (!cart || String(category.menuGroupId) === selectedId) return
        cart.setCategory(category)
    }

    Image {
        id: logo
        objectName: "cartLogo"
        width: parent.width
        height: width * sourceSize.height / Math.max(1, sourceSize.width)
        source: "qrc:/qt/qml/Kiosk/assets/images/logo.png"
        fillMode: Image.PreserveAspectFit
    }
    ListView {
        id: list
        objectName: "categoryList"
        anchors.top: logo.bottom
        width: parent.width
        height: Scaler.h(430)
        clip: true
        model: root.categories
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            readonly property bool selected: String(modelData.menuGroupId) === root.selectedId
            objectName: "categoryRow_" + index
            width: list.width
            height: Scaler.h(56)
            SizedText {
                objectName: "categoryName"
                property bool storeData: true
                anchors.left: parent.left
                anchors.leftMargin: Scaler.w(18)
                anchors.right: bar.left
                anchors.rightMargin: Scaler.w(6)
                anchors.verticalCenter: parent.verticalCenter
                value: String(row.modelData.menuGroupId) === "-1" ? Intl.texts.entire : row.modelData.menuGroupName
                style: ThemeTextMedium.k20
                color: row.selected ? ThemeColor.accent : ThemeColor.darkText
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Rectangle {
                id: bar
                objectName: "categoryBar"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Scaler.w(7)
                height: row.selected ? Scaler.h(30) : 0
                color: ThemeColor.accent
                Behavior on height { NumberAnimation { duration: 300 } }
            }
            MouseArea { anchors.fill: parent; onClicked: root.choose(row.modelData) }
        }
    }
    SizedText {
        objectName: "versionText"
        anchors.left: parent.left
        anchors.leftMargin: Scaler.w(18)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Scaler.h(10)
        value: Intl.texts && Intl.testVersion("0.3.0")
        style: ThemeTextMedium.k10
        color: "#A7A7A7"
    }
}
