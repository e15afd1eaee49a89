// The content of the vertical item-option popup over its own options controller.
import QtQuick
import Kiosk
import "Lines.js" as Lines

Item {
    id: food
    property var entry: ({})
    property var closeAction: null
    readonly property alias controller: options
    width: Scaler.w(740)
    height: options.isLoading ? Scaler.h(300) : content.height

    ItemOptionsController { id: options; item: food.entry }

    readonly property var working: options.workingItem
    readonly property var groups: options.optionCategories
    readonly property var optionItems: options.optionItems

    function isOneChoice(group) { return group.requiredYn === true && Number(group.selectionCount) === 1 }
    function header(group) {
        const texts = Intl.texts
        const name = Lines.text(group.optionGroupName)
        if (group.requiredYn === true) {
            const count = Number(group.selectionCount)
            return name + " " + (count >= 1 ? Intl.format("optionRequiredRange", { max: count }) : texts.optionRequired)
        }
        const max = group.max
        return max !== undefined && max !== null && Number(max) >= 2 ? name + " " + Intl.format("optionUpTo", { max: Number(max) }) : name
    }
    function choose(group, option) {
        const gid = Lines.text(group.optionGroupId), eid = Lines.text(option.optionEntityId)
        if (isOneChoice(group)) options.selectOption(gid, eid)
        else options.setOptionChecked(gid, eid, !options.isSelected(gid, eid))
    }
    function closeNow() { if (typeof closeAction === "function") closeAction() }

    LoadingWidget {
        objectName: "foodSpinner"
        visible: options.isLoading
        anchors.centerIn: parent
        size: Scaler.small(80)
    }

    Column {
        id: content
        visible: !options.isLoading
        width: parent.width

        Rectangle {
            objectName: "foodTop"
            width: parent.width
            height: top.height
            radius: Scaler.r(50)
            color: "white"
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: "white" }
            Column {
                id: top
                width: parent.width
                Item { width: 1; height: Scaler.h(32) }
                Item {
                    x: Scaler.w(42)
                    width: parent.width - Scaler.w(84)
                    height: Math.max(names.height, Scaler.small(74))
                    Column {
                        id: names
                        width: Scaler.w(580)
                        SizedText {
                            objectName: "foodPopular"
                            visible: Lines.isRecommended(food.working)
                            value: Intl.texts.popularMenu
                            style: ThemeTextBold.k23
                            color: "#C1A391"
                        }
                        SizedText {
                            objectName: "foodName"
                            property bool storeData: true
                            width: parent.width
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            value: Lines.name(food.working)
                            style: ThemeTextSemiBold.k45
                            color: "black"
                        }
                    }
                    Item {
                        objectName: "foodClose"
                        anchors.right: parent.right
                        width: Scaler.small(74); height: width
                        VIcon { anchors.fill: parent; kind: "close"; color: ThemeColor.greyA7; stroke: Math.max(2, width / 12) }
                        MouseArea { anchors.fill: parent; onClicked: food.closeNow() }
                    }
                }
                Item { width: 1; height: Scaler.h(25) }
                Item {
                    x: Scaler.w(42)
                    width: parent.width - Scaler.w(84)
                    height: counter.height
                    Counterk21vWidget {
                        id: counter
                        objectName: "foodCounter"
                        count: String(options.quantity)
                        increaseAction: function() { options.incrementQty() }
                        decreaseAction: function() { options.decrementQty() }
                    }
                    MoneyText {
                        objectName: "foodPrice"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - counter.width - Scaler.w(20)
                        horizontalAlignment: Text.AlignRight
                        amount: Number(options.totalPrice) || 0
                        style: ThemeTextBold.k52
                        color: "black"
                    }
                }
                Item {
                    visible: Lines.text(food.entry ? food.entry.data : "") !== ""
                    width: parent.width
                    height: visible ? Scaler.h(36 + 150) : 0
                    Flickable {
                        objectName: "foodDescription"
                        x: Scaler.w(42); y: Scaler.h(36)
                        width: parent.width - Scaler.w(84)
                        height: Scaler.h(150)
                        contentHeight: description.height
                        clip: true
                        SizedText {
                            id: description
                            width: parent.width
                            horizontalAlignment: Text.AlignJustify
                            value: Lines.text(food.entry ? food.entry.data : "")
                            style: ThemeTextRegular.k32
                            color: ThemeColor.darkText
                        }
                    }
                }
                Item { width: 1; height: Scaler.h(46) }
            }
        }

        Item { width: 1; height: Scaler.h(24) }

        Flickable {
            id: optionArea
            objectName: "foodOptions"
            // Also for a required one-choice group left without options, to say so.
            visible: food.optionItems.length > 0 || food.groups.some(g => food.isOneChoice(g))
            x: Scaler.w(42)
            width: parent.width - Scaler.w(84)
            height: visible ? Scaler.h(food.optionItems.length < 4 ? 450 : 640) : 0
            contentHeight: groupColumn.height
            boundsBehavior: Flickable.DragAndOvershootBounds
            clip: true
            Column {
                id: groupColumn
                width: parent.width
                topPadding: Scaler.h(10)
                Repeater {
                    model: food.groups
                    Column {
                        id: group
                        required property var modelData
                        readonly property var groupOptions: food.optionItems.filter(o => Lines.text(o.optionGroupId) === Lines.text(modelData.optionGroupId))
                        width: groupColumn.width
                        SizedText {
                            objectName: "groupHeader"
                            x: Scaler.w(10)
                            width: parent.width - Scaler.w(20)
                            topPadding: Scaler.h(14)
                            bottomPadding: Scaler.h(14)
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            value: food.header(group.modelData)
                            style: ThemeTextBold.k36
                            color: "black"
                        }
                        // A required one-choice group can only be completed with an option.
                        SizedText {
                            objectName: "groupWithoutOptions"
                            visible: group.groupOptions.length === 0 && food.isOneChoice(group.modelData)
                            x: Scaler.w(10)
                            width: parent.width - Scaler.w(20)
                            bottomPadding: Scaler.h(22)
                            value: Intl.texts.failNeedAdministrator
                            style: ThemeTextMedium.k28
                            color: "#D83A3A"
                        }
                        Repeater {
                            model: group.groupOptions
                            Item {
                                id: optionRow
                                required property var modelData
                                readonly property bool chosen: {
                                    const choices = options.selectedOptionIds  // redraw on every change
                                    return options.isSelected(Lines.text(group.modelData.optionGroupId), Lines.text(modelData.optionEntityId))
                                }
                                readonly property bool radio: food.isOneChoice(group.modelData)
                                objectName: "option:" + Lines.text(modelData.optionEntityId)
                                width: group.width
                                height: Math.max(control.height, texts.height) + Scaler.h(22)
                                Loader {
                                    id: control
                                    sourceComponent: optionRow.radio ? radioControl : checkControl
                                }
                                Component {
                                    id: radioControl
                                    DefaultRadio {
                                        objectName: "optionRadio"
                                        value: optionRow.chosen
                                        onToggled: food.choose(group.modelData, optionRow.modelData)
                                    }
                                }
                                Component {
                                    id: checkControl
                                    DefaultCheckbox {
                                        objectName: "optionCheckbox"
                                        value: optionRow.chosen
                                        onToggled: food.choose(group.modelData, optionRow.modelData)
                                    }
                                }
                                Column {
                                    id: texts
                                    objectName: "optionText"
                                    x: control.width + Scaler.w(optionRow.radio ? 12 : 32)
                                    width: Scaler.w(500)
                                    SizedText {
                                        objectName: "optionName"
                                        property bool storeData: true
                                        width: parent.width
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                        value: Lines.text(optionRow.modelData.name)
                                        style: ThemeTextMedium.k38
                                        color: "black"
                                    }
                                    MoneyText {
                                        objectName: "optionPrice"
                                        visible: Lines.number(optionRow.modelData.price) > 0
                                        width: parent.width
                                        prefix: "+ "
                                        amount: Lines.number(optionRow.modelData.price)
                                        style: ThemeTextMedium.k28
                                        color: ThemeColor.grey8B
                                    }
                                }
                                MouseArea {
                                    objectName: "optionTextTap"
                                    x: texts.x; width: texts.width; height: texts.height
                                    onClicked: food.choose(group.modelData, optionRow.modelData)
                                }
                            }
                        }
                    }
                }
            }
        }

        Item { width: 1; height: Scaler.h(13) }
        PrimaryButton {
            objectName: "selectionComplete"
            x: Scaler.w(40)
            width: parent.width - Scaler.w(80)
            height: Scaler.h(124)
            borderRadius: Scaler.r(20)
            action: function() { options.addOptions() }
            FitLabel { value: Intl.texts.selectionComplete; color: "white" }
        }
        Item { width: 1; height: Scaler.h(30) }
    }
}
