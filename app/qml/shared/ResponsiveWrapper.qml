// Shows the horizontal or the vertical view, by the layout flag when it is built.
import QtQuick
import Kiosk

Item {
    id: root
    property Component horizontal
    property Component vertical
    readonly property alias item: looks.item
    TwoLooks { id: looks; horizontal: root.horizontal; vertical: root.vertical }
}
