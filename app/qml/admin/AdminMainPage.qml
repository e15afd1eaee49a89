// Holds the place of the AdminMainPage screen.
import QtQuick
import Kiosk

StandIn {
    objectName: "AdminMainPage"
    name: "AdminMainPage"
}
