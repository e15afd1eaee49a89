// Holds the place of the Logink21vPage screen.
import QtQuick
import Kiosk

StandIn {
    objectName: "Logink21vPage"
    name: "Logink21vPage"
}
