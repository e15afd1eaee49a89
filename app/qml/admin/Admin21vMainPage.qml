// The vertical admin main page, with program exit and logout.
import QtQuick
import Kiosk

AdminMainBody {
    objectName: "Admin21vMainPage"
    large: true
}
