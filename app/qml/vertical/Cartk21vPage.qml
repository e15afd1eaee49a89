// Holds the place of the Cartk21vPage screen.
import QtQuick
import Kiosk

StandIn {
    objectName: "Cartk21vPage"
    name: "Cartk21vPage"
}
