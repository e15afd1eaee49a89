// Holds the place of the CartPage screen.
import QtQuick
import Kiosk

StandIn {
    objectName: "CartPage"
    name: "CartPage"
}
