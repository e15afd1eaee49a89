// Frames a popup's content: every touch release inside restarts the idle countdown,
// without taking the press from buttons or lists.
import QtQuick
import Kiosk

Item {
    id: root
    default property alias content: holder.data
    width: holder.childrenRect.width
    height: holder.childrenRect.height
    Item { id: holder; anchors.fill: parent }
    PointerReleaseListener {
        objectName: "popupReleaseListener"
        anchors.fill: parent
        z: 1
        onReleased: App.notifyUserActivity()
    }
}
