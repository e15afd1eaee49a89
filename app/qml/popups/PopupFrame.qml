// What every popup shares: the dimming barrier, a tap outside that closes a dismissible
// popup, and its handle for closing itself.
import QtQuick
import Kiosk

Item {
    id: root
    property int handle: -1
    property bool dismissible: true
    property bool refusesBack: false
    default property alias content: box.data
    property alias box: box
    function close() { App.closePopup(handle) }

    Rectangle { anchors.fill: parent; color: ThemeLayoutColor.barrierColor }
    MouseArea { anchors.fill: parent; onClicked: if (root.dismissible) root.close() }
    Item {
        id: box
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
        MouseArea { anchors.fill: parent }  // taps on the popup itself stay inside
    }
}
