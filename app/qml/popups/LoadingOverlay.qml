// The dimming overlay over the whole app while a search runs: black at half opacity with a
// spinner; touches go nowhere. Its opener closes it by its handle.
import QtQuick
import Kiosk

Item {
    id: root
    property int handle: -1
    property bool dismissible: false
    Rectangle { anchors.fill: parent; color: "#80000000" }
    MouseArea { anchors.fill: parent }
    Spinner { anchors.centerIn: parent; size: Scaler.small(60) }
}
