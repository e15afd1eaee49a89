// Holds the place of the LoginPage screen.
import QtQuick
import Kiosk

StandIn {
    objectName: "LoginPage"
    name: "LoginPage"
}
