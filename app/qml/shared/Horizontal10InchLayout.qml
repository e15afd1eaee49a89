// The frame of the 10-inch screens: the centre alone; the centre (at most 580 x 580, round
// corners 10) and a right panel inside a 10-unit margin; or left menu, centre and right
// panel in boxes of 161, 545 and 318 units.
import QtQuick
import Kiosk

Item {
    id: root
    property Component center
    property Component leftMenu
    property Component rightPanel
    readonly property string arrangement: leftMenu && rightPanel ? "menu" : rightPanel ? "main" : "default"
    width: Scaler.w(1024)
    height: Scaler.h(600)

    Loader {
        objectName: "frameCenterOnly"
        active: root.arrangement === "default"
        anchors.centerIn: parent
        sourceComponent: root.center
    }
    Row {
        visible: root.arrangement === "main"
        x: Scaler.w(10); y: Scaler.h(10)
        Item {
            objectName: "frameCenterBox"
            width: Scaler.w(580); height: Scaler.h(580)
            clip: true
            Loader { anchors.fill: parent; active: root.arrangement === "main"; sourceComponent: root.center }
        }
        Item {
            objectName: "frameRightBox"
            width: Scaler.w(424); height: Scaler.h(580)
            Loader { anchors.fill: parent; active: root.arrangement === "main"; sourceComponent: root.rightPanel }
        }
    }
    Row {
        visible: root.arrangement === "menu"
        Item {
            objectName: "frameLeftMenu"
            width: Scaler.w(161); height: Scaler.h(600)
            Loader { anchors.fill: parent; active: root.arrangement === "menu"; sourceComponent: root.leftMenu }
        }
        Item {
            objectName: "frameMenuCenter"
            width: Scaler.w(545); height: Scaler.h(600)
            Loader { anchors.centerIn: parent; active: root.arrangement === "menu"; sourceComponent: root.center }
        }
        Item {
            objectName: "frameMenuRight"
            width: Scaler.w(318); height: Scaler.h(600)
            Loader { anchors.fill: parent; active: root.arrangement === "menu"; sourceComponent: root.rightPanel }
        }
    }
}
