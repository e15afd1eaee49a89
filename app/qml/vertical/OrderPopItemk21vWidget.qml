// One basket line in the vertical cart review: name (with the popular label) and remove,
// the chosen options by group, the large counter and the line price.
import QtQuick
import Kiosk
import "Lines.js" as Lines

Column {
    id: card
    property var item: ({})
    property int rowIndex: 0
    property var cart: null
    readonly property bool hasOptions: Lines.chosenOptions(item).length > 0
    readonly property var optionLines: {
        const texts = Intl.texts
        if (!hasOptions) return []
        const lines = ["• " + texts.basics + " : " + App.priceText(Lines.unitPrice(item))]
        for (const group of Lines.chosenGroups(item)) {
            lines.push("• " + Lines.text(group.optionGroupName) + " : " + Lines.optionsOfGroup(item, group).map(o =>
                Lines.text(o.name) + (Lines.number(o.price) > 0 ? "(+" + App.priceText(Lines.number(o.price)) + ")" : "")).join(","))
        }
        return lines
    }
    spacing: Scaler.h(16)
    topPadding: Scaler.h(30)

    Item {
        width: card.width
        height: Math.max(names.height, Scaler.small(60))
        Column {
            id: names
            width: parent.width - Scaler.w(80)
            SizedText {
                visible: Lines.isRecommended(card.item)
                value: Intl.texts.popularMenu
                style: ThemeTextBold.k24
                color: "#C1A391"
            }
            SizedText {
                objectName: "reviewLineName"
                property bool storeData: true
                width: parent.width
                maximumLineCount: 2
                elide: Text.ElideRight
                value: Lines.name(card.item)
                style: ThemeTextSemiBold.k42
                color: "black"
            }
        }
        Item {
            objectName: "reviewLineRemove"
            anchors.right: parent.right
            width: Scaler.small(60); height: width
            VIcon { anchors.fill: parent; kind: "close"; color: ThemeColor.greyA7; stroke: Math.max(2, width / 12) }
            MouseArea { anchors.fill: parent; onClicked: if (card.cart) card.cart.removeProductFromBasket(card.item) }
        }
    }
    Repeater {
        model: card.optionLines
        SizedText {
            required property string modelData
            objectName: "reviewOptionLine"
            width: card.width
            value: modelData
            style: ThemeTextMedium.k29
            color: ThemeColor.grey8B
        }
    }
    Item {
        width: card.width
        height: counter.height
        Counterk21vWidget {
            id: counter
            count: Lines.wholeNumber(Lines.qty(card.item))
            increaseAction: function() { if (card.cart) card.cart.addItemToBasket(card.item, card.rowIndex) }
            decreaseAction: function() { if (card.cart) card.cart.decrementItemFromBasket(card.item, card.rowIndex) }
        }
        MoneyText {
            objectName: "reviewLinePrice"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - counter.width - Scaler.w(20)
            horizontalAlignment: Text.AlignRight
            amount: Lines.linePrice(card.item)
            style: ThemeTextSemiBold.k45
            color: "black"
        }
    }
    Item { width: 1; height: Scaler.h(14) }
    Rectangle { width: card.width; height: 1; color: ThemeColor.divider }
}
