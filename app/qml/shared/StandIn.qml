// A page that names itself: it holds a screen's place until that screen is built.
import QtQuick
import Kiosk

Rectangle {
    id: root
    property string name: ""
    property var settings: ({})
    color: "#FAFAFA"
    Text {
        anchors.centerIn: parent
        text: root.name
        font.family: ThemeTextBold.family
        font.pixelSize: Scaler.sp(32)
        color: ThemeColor.darkText
    }
}
