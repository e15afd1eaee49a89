// The header of the pages opened over the admin main page: a back arrow that closes the
// page, and the title.
import QtQuick
import Kiosk

Item {
    id: header
    property string title: ""
    property bool large: false
    height: Scaler.h(large ? 140 : 64)
    Item {
        objectName: "adminBack"
        width: height
        height: parent.height
        SizedText {
            anchors.centerIn: parent
            style: header.large ? ThemeTextBold.k64 : ThemeTextBold.k36
            color: ThemeColor.darkText
            value: "‹"
        }
        MouseArea { anchors.fill: parent; onClicked: AdminScreens.closePage() }
    }
    SizedText {
        objectName: "adminTitle"
        anchors.verticalCenter: parent.verticalCenter
        x: parent.height
        width: parent.width - 2 * parent.height
        style: header.large ? ThemeTextBold.k46 : ThemeTextBold.k24
        color: ThemeColor.darkText
        value: header.title
    }
}
