// The horizontal admin main page.
import QtQuick
import Kiosk

AdminMainBody {
    objectName: "AdminMainPage"
    large: false
}
