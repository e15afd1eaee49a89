// Holds the place of the MainPage screen.
import QtQuick
import Kiosk

StandIn {
    objectName: "MainPage"
    name: "MainPage"
}
