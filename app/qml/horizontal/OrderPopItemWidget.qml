// One basket line of the 10-inch order review: popular label and name with the remove
// cross, the base price and each chosen option, then the counter and the line total.
// Every change goes through the cart.
import QtQuick
import Kiosk

Item {
    id: root
    property var line: ({})
    property int index: 0
    property var cart: null
    readonly property var entry: line && line.item ? line.item : ({})
    readonly property var chosen: line && line.selectedOptions ? line.selectedOptions : []
    readonly property var optionLines: {
        if (chosen.length === 0) return []
        const texts = Intl.texts
        const lines = ["•" + texts.basics + " : " + App.priceText(Number(entry.price || 0))]
        for (const option of chosen)
            lines.push("•" + texts.selectSide + " : " + option.name + " (+" + App.priceText(Number(option.price || 0)) + ")")
        return lines
    }
    readonly property real total: line && line.totalPrice !== undefined ? Number(line.totalPrice)
        : Number(entry.price || 0) * Number(line.qty || 0) + Number(line.totalOptionsPrice || 0)
    width: Scaler.w(440)
    height: column.height

    Column {
        id: column
        width: parent.width
        spacing: Scaler.h(6)
        Item {
            width: parent.width
            height: Math.max(nameRow.height, remove.height)
            Row {
                id: nameRow
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - remove.width - Scaler.w(8)
                spacing: Scaler.w(6)
                SizedText {
                    objectName: "popularLabel"
                    visible: !!root.entry.isRecommended
                    anchors.verticalCenter: parent.verticalCenter
                    value: Intl.texts.popularMenu
                    style: ThemeTextBold.k10
                    color: "#C1A391"
                    wrapMode: Text.NoWrap
                }
                SizedText {
                    objectName: "lineName"
                    property bool storeData: true
                    width: nameRow.width - (root.entry.isRecommended ? x + Scaler.w(10) : 0)
                    value: root.entry.name || ""
                    style: ThemeTextSemiBold.k18
                    color: "black"
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Image {
                id: remove
                objectName: "lineRemove"
                anchors.right: parent.right
                width: Scaler.small(35); height: width
                source: "qrc:/qt/qml/Kiosk/assets/images/close_grey.svg"
                sourceSize.width: width
                MouseArea { anchors.fill: parent; onClicked: if (root.cart) root.cart.removeProductFromBasket(root.line) }
            }
        }
        Column {
            objectName: "optionLines"
            visible: root.optionLines.length > 0
            width: parent.width
            Repeater {
                model: root.optionLines
                SizedText {
                    required property string modelData
                    objectName: "optionLine"
                    width: parent.width
                    value: modelData
                    style: ThemeTextMedium.k12
                    color: ThemeColor.grey70
                }
            }
        }
        Item {
            width: parent.width
            height: Math.max(counter.height, lineTotal.height)
            CustomCounter {
                id: counter
                objectName: "lineCounter"
                anchors.verticalCenter: parent.verticalCenter
                count: Math.floor(Number(root.line.qty || 0))
                onPlus: function() { if (root.cart) root.cart.addItemToBasket(root.line, root.index) }
                onMinus: function() { if (root.cart) root.cart.decrementItemFromBasket(root.line, root.index) }
            }
            MoneyText {
                id: lineTotal
                objectName: "lineTotal"
                anchors.left: counter.right
                anchors.leftMargin: Scaler.w(10)
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                amount: root.total
                style: ThemeTextSemiBold.k22
                color: "black"
            }
        }
    }
}
