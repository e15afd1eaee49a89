// The vertical admin PIN popup: the same entry, drawn larger.
import QtQuick
import Kiosk

AdminPinPopup {
    objectName: "Admin21vLoginPage"
    large: true
}
