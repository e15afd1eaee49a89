// What every popup shares: the dimming barrier, a tap outside that closes a dismissible
// popup, and its handle for closing itself. Opened with "rises" true, the box comes up from
// 200 units below on an ease-in-out-back curve while it fades in.
import QtQuick
import Kiosk

Item {
    id: root
    property int handle: -1
    property bool dismissible: true
    property bool refusesBack: false
    default property alias content: box.data
    property alias box: box
    property bool rises: false
    property real riseValue: 1   // 0 to 1 while it rises
    property real riseLift: 1    // the same through the curve
    function close() { App.closePopup(handle) }
    onRisesChanged: if (rises && HorizontalParts.riseDuration > 0) rising.restart()
    ParallelAnimation {
        id: rising
        NumberAnimation { target: root; property: "riseValue"; from: 0; to: 1; duration: HorizontalParts.riseDuration }
        NumberAnimation { target: root; property: "riseLift"; from: 0; to: 1; duration: HorizontalParts.riseDuration; easing.type: Easing.InOutBack }
    }

    Rectangle { anchors.fill: parent; color: ThemeLayoutColor.barrierColor }
    MouseArea { anchors.fill: parent; onClicked: if (root.dismissible) root.close() }
    Item {
        id: box
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
        opacity: root.riseValue
        transform: Translate { y: (1 - root.riseLift) * Scaler.h(200) }
        MouseArea { anchors.fill: parent }  // taps on the popup itself stay inside
    }
}
