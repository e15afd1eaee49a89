// Holds the place of the Admin21vMainPage screen.
import QtQuick
import Kiosk

StandIn {
    objectName: "Admin21vMainPage"
    name: "Admin21vMainPage"
}
