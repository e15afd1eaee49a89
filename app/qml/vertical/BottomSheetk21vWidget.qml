// One basket line in the vertical panel: name with the options link, the compact counter,
// the line price and the remove button. The link opens a balloon listing the chosen options
// by group; the next tap anywhere closes it.
import QtQuick
import QtQuick.Controls as Controls
import Kiosk
import "Lines.js" as Lines

Item {
    id: row
    property var line: ({})
    property int rowIndex: 0
    property var cart: null
    readonly property bool hasOptions: Lines.chosenOptions(line).length > 0
    readonly property var groupLines: {
        const texts = Intl.texts
        return Lines.chosenGroups(line).map(group => "• " + Lines.text(group.optionGroupName) + " : "
            + Lines.optionsOfGroup(line, group).map(o => Lines.text(o.name)
                + (Lines.number(o.price) > 0 ? "(+" + App.priceText(Lines.number(o.price)) + ")" : "")).join(", "))
    }
    width: parent ? parent.width : Scaler.w(1080)
    height: Scaler.h(159 + 20) + 1

    function onOptionTooltipTap() {
        if (balloon.opened) {
            if (App.toolTip) App.toolTip.clearOpenTooltip()
            balloon.close()
        } else {
            balloon.open()
            if (App.toolTip) App.toolTip.setOpenTooltip(balloon)
        }
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: Scaler.w(40)
        anchors.rightMargin: Scaler.w(40)
        anchors.topMargin: Scaler.h(10)
        anchors.bottomMargin: Scaler.h(10) + 1
        Column {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Scaler.w(334)
            SizedText {
                objectName: "lineName"
                property bool storeData: true
                width: parent.width
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                value: Lines.name(row.line)
                style: ThemeTextSemiBold.k38
                color: "black"
            }
            SizedText {
                id: link
                objectName: "optionSelectedLink"
                visible: row.hasOptions
                value: Intl.texts.optionSelected
                font.underline: true
                wrapMode: Text.NoWrap
                style: ThemeTextBold.k23
                color: ThemeColor.accent
                MouseArea { anchors.fill: parent; anchors.margins: -Scaler.h(10); onClicked: row.onOptionTooltipTap() }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            Counterk21vWidget {
                anchors.verticalCenter: parent.verticalCenter
                compact: true
                count: Lines.wholeNumber(Lines.qty(row.line))
                increaseAction: function() { if (row.cart) row.cart.addItemToBasket(row.line, row.rowIndex) }
                decreaseAction: function() { if (row.cart) row.cart.decrementItemFromBasket(row.line, row.rowIndex) }
            }
            Item { width: Scaler.w(16); height: 1 }
            MoneyText {
                objectName: "linePrice"
                anchors.verticalCenter: parent.verticalCenter
                // As wide as the name column leaves: seven digits and the currency.
                width: Scaler.w(300)
                horizontalAlignment: Text.AlignRight
                minimumPixelSize: Scaler.sp(20)
                amount: Lines.linePrice(row.line)
                style: ThemeTextSemiBold.k44
                color: "black"
            }
            Item { width: Scaler.w(35); height: 1 }
            Item {
                objectName: "lineRemove"
                anchors.verticalCenter: parent.verticalCenter
                width: Scaler.small(50); height: width
                VIcon { anchors.fill: parent; kind: "circledCross"; color: ThemeColor.greyA7; stroke: Math.max(2, width / 14) }
                MouseArea { anchors.fill: parent; anchors.margins: -Scaler.w(8); onClicked: if (row.cart) row.cart.removeProductFromBasket(row.line) }
            }
        }
    }
    Rectangle { anchors.bottom: parent.bottom; x: Scaler.w(40); width: parent.width - Scaler.w(80); height: 1; color: ThemeColor.divider }

    // The balloon: a press anywhere outside closes it and goes no further.
    Controls.Popup {
        id: balloon
        objectName: "optionBalloon"
        parent: link
        y: link.height + Scaler.h(14)
        x: 0
        modal: true
        dim: false
        padding: Scaler.w(20)
        closePolicy: Controls.Popup.CloseOnPressOutside | Controls.Popup.CloseOnEscape
        onClosed: if (App.toolTip && App.toolTip.openTooltip === balloon) App.toolTip.clearOpenTooltip()
        background: Item {
            // The arrow pointing up at the link, half hidden under the balloon.
            Rectangle {
                x: Scaler.w(30); y: -height / 2
                width: Scaler.small(22); height: width
                rotation: 45
                color: "#FFF8F4"
                border.width: 2
                border.color: ThemeColor.accent
            }
            Rectangle {
                anchors.fill: parent
                radius: Scaler.r(14)
                color: "#FFF8F4"
                border.width: 2
                border.color: ThemeColor.accent
            }
            Rectangle { x: Scaler.w(30) - Scaler.small(4); y: 2; width: Scaler.small(30); height: Scaler.small(14); color: "#FFF8F4" }
        }
        contentItem: Flickable {
            implicitWidth: Scaler.w(400)
            implicitHeight: Math.min(balloonText.height, Scaler.h(190))
            contentHeight: balloonText.height
            clip: true
            Column {
                id: balloonText
                width: Scaler.w(400)
                spacing: Scaler.h(6)
                Repeater {
                    model: row.groupLines
                    SizedText {
                        required property string modelData
                        objectName: "balloonLine"
                        width: Scaler.w(400)
                        value: modelData
                        style: ThemeTextMedium.k24
                        color: ThemeColor.darkText
                    }
                }
            }
        }
    }
}
