// Holds the place of the vertical returns page until the refund controller lands.
import QtQuick
import Kiosk

Rectangle {
    objectName: "Admin21vReturnPage"
    color: "white"
    AdminHeader { width: parent.width; large: true; title: Intl.texts.cancelManagement }
}
