// The login route: the horizontal or vertical login page, chosen when it is built.
import QtQuick
import Kiosk

Item {
    component Horizontal: LoginPage {}
    component Vertical: Logink21vPage {}
    Loader {
        anchors.fill: parent
        Component.onCompleted: sourceComponent = App.isHorizontalLayout ? horizontal : vertical
    }
    Component { id: horizontal; Horizontal {} }
    Component { id: vertical; Vertical {} }
}
