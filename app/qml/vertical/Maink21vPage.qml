// Holds the place of the Maink21vPage screen.
import QtQuick
import Kiosk

StandIn {
    objectName: "Maink21vPage"
    name: "Maink21vPage"
}
