// One basket line of the 10-inch basket: name (with the popular label), the options link
// whose balloon lists the chosen options, remove, then the counter and the line total. Plus, minus
// and remove run the cart's operations for this row. While the balloon is open the counter
// and the total move down below it, so it covers nothing of its line (a list holding rows
// scrolls the open one into view, CartSection.qml).
import QtQuick
import Kiosk

Item {
    id: root
    // {item: {name, price, isPopular}, quantity, optionPrice, options: [{name, price}]}
    property var line: ({})
    // The row in the basket; the cart acts on the line's own "lineId" when it has one.
    property int index: -1
    property var cart: null
    readonly property var options: line && line.options ? line.options : []
    readonly property var optionLines: {
        const texts = Intl.texts  // refresh with the texts
        return options.map(o => o.name + " : " + App.priceText(o.price))
    }
    readonly property real total: line && line.item
        ? Number(line.item.price) * Number(line.quantity) + Number(line.optionPrice || 0) : 0
    readonly property bool tooltipOpen: balloon.visible
    width: Scaler.w(298)
    height: column.height

    function plus() { if (cart) cart.addItemToBasket(line, index) }
    function minus() { if (cart) cart.decrementItemFromBasket(line, index) }
    function remove() { if (cart) cart.removeProductFromBasket(line) }
    function onOptionTooltipTap() { if (balloon.visible) balloon.close(); else balloon.open() }

    Column {
        id: column
        width: parent.width
        Item {
            id: head
            width: parent.width
            height: Math.max(names.height, close.height)
            Column {
                id: names
                width: parent.width - close.width - Scaler.w(8)
                SizedText {
                    objectName: "popularLabel"
                    visible: !!(root.line.item && root.line.item.isPopular)
                    value: Intl.texts.popularMenu
                    style: ThemeTextBold.k10
                    color: "#C1A391"
                    width: parent.width
                }
                SizedText {
                    objectName: "lineName"
                    value: root.line.item ? root.line.item.name : ""
                    style: ThemeTextSemiBold.k18
                    color: "black"
                    width: parent.width
                }
                // Under the name, so the line's total keeps the whole row beside the counter.
                SizedText {
                    id: link
                    objectName: "optionsLink"
                    visible: root.options.length > 0
                    width: Math.min(implicitWidth, parent.width)
                    wrapMode: Text.NoWrap
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Scaler.sp(10)
                    value: Intl.texts.optionSelected
                    style: ThemeTextSemiBold.k13
                    font.underline: true
                    color: ThemeColor.accent
                    MouseArea { anchors.fill: parent; onClicked: root.onOptionTooltipTap() }
                    CustomToolTip {
                        id: balloon
                        objectName: "optionTooltip"
                        text: root.optionLines.join("\n")
                    }
                }
            }
            Item {
                id: close
                objectName: "lineRemove"
                anchors.right: parent.right
                width: Scaler.small(35); height: width
                Rectangle { anchors.centerIn: parent; width: parent.width * 0.6; height: 2; rotation: 45; color: "#8B8B8B" }
                Rectangle { anchors.centerIn: parent; width: parent.width * 0.6; height: 2; rotation: -45; color: "#8B8B8B" }
                MouseArea { anchors.fill: parent; onClicked: root.remove() }
            }
        }
        // Room for the open balloon, which hangs below the link at the bottom of the names.
        Item {
            objectName: "balloonRoom"
            width: 1
            height: balloon.visible ? Math.max(Scaler.h(9), balloon.y + balloon.height + Scaler.h(6) - (head.height - names.height))
                                    : Scaler.h(9)
        }
        Item {
            width: parent.width
            height: Math.max(counter.height, totalText.height)
            CustomCounter {
                id: counter
                objectName: "lineCounter"
                anchors.verticalCenter: parent.verticalCenter
                count: Math.floor(Number(root.line.quantity || 0))
                onPlus: root.plus
                onMinus: root.minus
            }
            MoneyText {
                id: totalText
                objectName: "lineTotal"
                anchors.left: counter.right
                anchors.leftMargin: Scaler.w(8)
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                amount: root.total
                style: ThemeTextSemiBold.k22
                color: "black"
            }
        }
        Item { width: 1; height: Scaler.h(8) }
        Rectangle { width: parent.width; height: 1; color: "#D6D6D6" }
    }
}
