// The shared dropdown. With `onChangedAction` it reports the chosen item's text, otherwise
// `onChanged1Action` reports its position; with neither, or without items, it is disabled
// and does not open. The face shows the value (even one not among the items) or the hint.
import QtQuick
import QtQuick.Controls
import Kiosk

Item {
    id: root
    property real faceHeight: Scaler.h(50)
    property real faceWidth: Scaler.w(200)
    property real menuWidth: faceWidth
    property var hintStyle: ThemeTextRegular.k20
    property var items: []
    property var textStyle: ThemeTextRegular.k20
    property var value: undefined
    property real borderRadius: -1
    property real dropdownMaxHeight: -1
    property string hintText: "Options"
    property var onChangedAction: null
    property var onChanged1Action: null
    property real rightIconSize: -1
    property bool showDropdownIcon: true

    readonly property bool horizontal: App.isHorizontalLayout
    readonly property bool hasValue: value !== undefined && value !== null
    readonly property bool textMode: typeof onChangedAction === "function"
    readonly property bool enabledMenu: (textMode || typeof onChanged1Action === "function")
                                        && items && items.length > 0
    readonly property bool opened: menu.opened
    readonly property real radiusPx: borderRadius >= 0 ? borderRadius : Scaler.r(14)
    readonly property real textWidth: {
        if (!showDropdownIcon) return faceWidth - Scaler.w(30)
        if (hasValue && horizontal) return faceWidth - Scaler.w(60)
        return rightIconSize < 0 ? faceWidth - Scaler.w(60) : faceWidth - Scaler.w(2 * rightIconSize - 10)
    }
    width: faceWidth
    height: faceHeight

    // Opens the menu; a disabled dropdown (no action or no items) stays closed.
    function open() { if (enabledMenu) menu.open() }
    function choose(row) {
        menu.close()
        if (textMode) onChangedAction(String(items[row]))
        else if (typeof onChanged1Action === "function") onChanged1Action(row)
    }

    Rectangle {
        objectName: "dropdownFace"
        anchors.fill: parent
        color: "white"
        radius: root.radiusPx
        border.width: Math.max(1, Scaler.w(1))
        border.color: "#D1D1D1"
        Row {
            anchors.left: parent.left
            anchors.leftMargin: Scaler.w(15)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Scaler.w(15)
            SizedText {
                objectName: "dropdownText"
                width: Math.max(0, root.textWidth)
                anchors.verticalCenter: parent.verticalCenter
                value: root.hasValue ? String(root.value) : root.hintText
                style: root.hasValue ? root.textStyle : root.hintStyle
                color: root.hasValue ? "black" : "#8B8B8B"
                maximumLineCount: root.hasValue ? 2 : 1
                elide: Text.ElideRight
            }
        }
        Canvas {
            objectName: "dropdownArrow"
            visible: root.showDropdownIcon
            readonly property real size: root.rightIconSize >= 0 ? root.rightIconSize : Scaler.h(24)
            width: size; height: size
            anchors.right: parent.right
            anchors.rightMargin: Scaler.w(15)
            anchors.verticalCenter: parent.verticalCenter
            onPaint: {
                const c = getContext("2d")
                c.reset()
                c.strokeStyle = "#4B5563"
                c.lineWidth = Math.max(2, width / 10)
                c.lineCap = "round"; c.lineJoin = "round"
                c.beginPath()
                c.moveTo(width * 0.25, height * 0.4)
                c.lineTo(width * 0.5, height * 0.65)
                c.lineTo(width * 0.75, height * 0.4)
                c.stroke()
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.enabledMenu
            cursorShape: root.enabledMenu ? Qt.PointingHandCursor : Qt.ForbiddenCursor
            onClicked: root.open()
        }
    }

    Popup {
        id: menu
        objectName: "dropdownMenu"
        y: root.height
        width: root.menuWidth
        padding: 0
        readonly property real rowHeight: Scaler.h(root.horizontal ? 50 : 100)
        height: {
            const full = rowHeight * (root.items ? root.items.length : 0)
            return root.dropdownMaxHeight > 0 ? Math.min(full, root.dropdownMaxHeight) : full
        }
        background: Rectangle { radius: root.radiusPx; color: "white"; border.width: 1; border.color: "#D1D1D1" }
        contentItem: ListView {
            clip: true
            model: root.items
            boundsBehavior: Flickable.StopAtBounds
            delegate: Rectangle {
                required property int index
                required property var modelData
                objectName: "dropdownRow" + index
                width: menu.width
                height: menu.rowHeight
                readonly property bool current: root.hasValue && String(root.value) === String(modelData)
                color: current ? "#F1F5F9" : "white"
                SizedText {
                    anchors.fill: parent
                    anchors.leftMargin: Scaler.w(root.textMode ? 15 : 30)
                    anchors.rightMargin: Scaler.w(root.textMode ? 15 : 30)
                    anchors.topMargin: root.textMode ? 0 : Scaler.h(20)
                    anchors.bottomMargin: root.textMode ? 0 : Scaler.h(20)
                    verticalAlignment: Text.AlignVCenter
                    value: String(parent.modelData)
                    style: root.textStyle
                    color: "#4B5563"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: parent.index === root.items.length - 1 ? "transparent" : Qt.rgba(0xD4 / 255, 0xD4 / 255, 0xD8 / 255, 128 / 255)
                }
                MouseArea { anchors.fill: parent; onClicked: root.choose(parent.index) }
            }
        }
    }
}
