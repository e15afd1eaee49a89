// Frames a menu card; a sold-out card gets a dark band over its picture with the sold-out
// text and takes no touches.
import QtQuick
import Kiosk

Item {
    id: root
    property bool isSoldOut: false
    default property alias card: holder.data
    readonly property bool horizontal: App.isHorizontalLayout
    width: holder.childrenRect.width
    height: holder.childrenRect.height
    Item { id: holder; anchors.fill: parent; enabled: !root.isSoldOut }
    Rectangle {
        objectName: "soldOutCover"
        visible: root.isSoldOut
        width: parent.width
        height: Scaler.h(root.horizontal ? 168 : 265)
        color: Qt.rgba(0, 0, 0, 0.6)
        SizedText {
            anchors.centerIn: parent
            value: Intl.texts.soldout
            style: root.horizontal ? ThemeTextMedium.k19 : ThemeTextMedium.k32
            font.letterSpacing: -Scaler.w(root.horizontal ? 0.19 : 0.32)
            color: "white"
        }
    }
    MouseArea { anchors.fill: parent; enabled: root.isSoldOut }  // swallows taps
}
