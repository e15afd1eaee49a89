// The horizontal admin PIN popup.
import QtQuick
import Kiosk

AdminPinPopup {
    objectName: "AdminLoginPage"
    large: false
}
