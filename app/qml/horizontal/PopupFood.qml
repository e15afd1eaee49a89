// The 10-inch item popup: the item's header (name, close, quantity, running price, its
// comment), its option groups and the confirm button. It works over an option controller of
// its own, made when it opens and gone when it closes, so every opening starts afresh.
import QtQuick
import Kiosk

RisingFrame {
    id: popup
    property var item: ({})
    readonly property var entry: item && item.item ? item.item : ({})
    readonly property string comment: item && item.comment ? String(item.comment) : ""
    // The option controller of this opening: made once the entry is given, gone with the popup.
    property var options: null
    readonly property var groups: options ? options.optionCategories : []
    readonly property var optionItems: options ? options.optionItems : []
    readonly property var chosen: options ? options.selectedOptionIds : ({})
    readonly property int quantity: options ? options.quantity : 1
    readonly property real price: options ? options.totalPrice : 0

    Component { id: optionsMaker; ItemOptionsController { objectName: "itemOptions" } }
    onItemChanged: if (!options && item && item.item) options = optionsMaker.createObject(popup, { "item": item })

    function isChosen(groupId, entityId) {
        const list = chosen[groupId]
        return !!list && list.indexOf(entityId) >= 0
    }
    // A required group's name is followed by its bounds: at least one, at most its count.
    function groupTitle(group) {
        if (!group.requiredYn) return group.optionGroupName
        const texts = Intl.texts
        return group.optionGroupName + " " + (group.selectionCount >= 1 ? Intl.format("optionRequiredRange", { max: group.selectionCount })
                                                                        : texts.optionRequired)
    }
    function optionsOf(groupId) { return optionItems.filter(o => o.optionGroupId === groupId) }

    Rectangle {
        id: card
        objectName: "foodPopupCard"
        readonly property real inset: Scaler.w(18)
        width: Scaler.w(310)
        height: body.height + 2 * inset
        radius: Scaler.r(20)
        color: "white"
        Column {
            id: body
            x: card.inset; y: card.inset
            width: card.width - 2 * card.inset
            spacing: Scaler.h(10)
            // Top section: name and close, then quantity and price, then the comment.
            Item {
                width: parent.width
                height: Math.max(names.height, closeCross.height)
                Column {
                    id: names
                    width: Scaler.w(170)
                    SizedText {
                        objectName: "useMark"
                        visible: !!popup.entry.isRecommended
                        value: Intl.texts.use
                        style: ThemeTextBold.k10
                        color: ThemeColor.accent
                    }
                    SizedText {
                        objectName: "foodName"
                        property bool storeData: true
                        width: parent.width
                        value: popup.entry.name || ""
                        style: ThemeTextBold.k20
                        color: "black"
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Image {
                    id: closeCross
                    objectName: "foodClose"
                    anchors.right: parent.right
                    width: Scaler.small(35); height: width
                    source: "qrc:/qt/qml/Kiosk/assets/images/close_grey.svg"
                    sourceSize.width: width
                    MouseArea { anchors.fill: parent; onClicked: popup.close() }
                }
            }
            Item {
                width: parent.width
                height: Math.max(counter.height, price.height)
                CustomCounter {
                    id: counter
                    objectName: "foodCounter"
                    anchors.verticalCenter: parent.verticalCenter
                    count: popup.quantity
                    onPlus: function() { if (popup.options) popup.options.incrementQty() }
                    onMinus: function() { if (popup.options && popup.quantity > 1) popup.options.decrementQty() }
                }
                MoneyText {
                    id: price
                    objectName: "foodPrice"
                    anchors.left: counter.right
                    anchors.leftMargin: Scaler.w(10)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    amount: popup.price
                    style: ThemeTextBold.k24
                    color: "black"
                }
            }
            Flickable {
                objectName: "foodComment"
                visible: popup.comment !== ""
                width: parent.width
                height: visible ? Scaler.h(popup.comment.length > 55 ? 70 : 35) : 0
                contentHeight: commentText.height
                clip: true
                SizedText {
                    id: commentText
                    width: parent.width
                    value: popup.comment
                    style: ThemeTextMedium.k14
                    color: ThemeColor.grey70
                }
            }
            // The option area: taller with few options; it yields to the screen's height.
            Flickable {
                id: area
                objectName: "optionArea"
                visible: popup.optionItems.length > 0
                readonly property real wanted: Scaler.h(popup.optionItems.length < 4 ? 450 : 300)
                readonly property real room: Scaler.h(600 - 20) - 2 * card.inset - body.spacing * 3
                                             - names.parent.height - counter.parent.height - confirm.height
                                             - (popup.comment !== "" ? Scaler.h(popup.comment.length > 55 ? 70 : 35) + body.spacing : 0)
                width: parent.width
                height: visible ? Math.min(wanted, room) : 0
                contentHeight: groupsColumn.height
                clip: true
                boundsBehavior: Flickable.DragAndOvershootBounds
                Column {
                    id: groupsColumn
                    width: parent.width
                    spacing: Scaler.h(20)
                    Repeater {
                        model: popup.groups
                        Column {
                            id: block
                            required property var modelData
                            required property int index
                            objectName: "optionGroup_" + index
                            width: groupsColumn.width
                            spacing: Scaler.h(6)
                            SizedText {
                                objectName: "groupTitle"
                                width: parent.width
                                value: popup.groupTitle(block.modelData)
                                style: ThemeTextBold.k18
                                color: "black"
                            }
                            Repeater {
                                model: popup.optionsOf(block.modelData.optionGroupId)
                                Item {
                                    id: row
                                    required property var modelData
                                    required property int index
                                    readonly property bool single: block.modelData.selectionCount === 1
                                    readonly property bool on: popup.isChosen(block.modelData.optionGroupId, modelData.optionEntityId)
                                    objectName: "option_" + modelData.optionEntityId
                                    width: block.width
                                    height: Math.max(Scaler.h(32), optionTexts.height)
                                    // A tap on the row acts as a tap on its control.
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: {
                                            if (row.single) popup.options.selectOption(block.modelData.optionGroupId, row.modelData.optionEntityId)
                                            else popup.options.setOptionChecked(block.modelData.optionGroupId, row.modelData.optionEntityId, !row.on)
                                        }
                                    }
                                    Loader {
                                        id: control
                                        anchors.verticalCenter: parent.verticalCenter
                                        sourceComponent: row.single ? radio : box
                                    }
                                    Component {
                                        id: radio
                                        DefaultRadio {
                                            objectName: "optionRadio"
                                            value: row.on
                                            onChangedAction: function(next) {
                                                popup.options.selectOption(block.modelData.optionGroupId, row.modelData.optionEntityId)
                                            }
                                        }
                                    }
                                    Component {
                                        id: box
                                        DefaultCheckbox {
                                            objectName: "optionCheckbox"
                                            value: row.on
                                            onChangedAction: function(next) {
                                                popup.options.setOptionChecked(block.modelData.optionGroupId, row.modelData.optionEntityId, next)
                                            }
                                        }
                                    }
                                    Column {
                                        id: optionTexts
                                        anchors.left: control.right
                                        anchors.leftMargin: Scaler.w(10)
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        SizedText {
                                            objectName: "optionName"
                                            width: parent.width
                                            value: row.modelData.name
                                            style: ThemeTextMedium.k19
                                            color: "black"
                                        }
                                        MoneyText {
                                            objectName: "optionPrice"
                                            visible: Number(row.modelData.price) > 0
                                            width: parent.width
                                            prefix: "+ "
                                            amount: Number(row.modelData.price)
                                            style: ThemeTextMedium.k14
                                            color: ThemeColor.greyA7
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            PrimaryButton {
                id: confirm
                objectName: "foodConfirm"
                width: parent.width
                height: Scaler.h(53)
                borderRadius: Scaler.r(10)
                text: Intl.texts.selectionComplete
                action: function() { if (popup.options && !popup.options.isLoading) popup.options.addOptions() }
            }
        }
    }
}
