// A 10-inch popup that rises into place: it starts 200 units below and fades in while an
// ease-in-out-back curve lifts it (slightly overshooting). Every release inside restarts
// the idle countdown. `plain` drops both: the box stands still and releases pass unheard.
import QtQuick
import Kiosk

PopupFrame {
    id: frame
    property bool plain: false
    default property alias body: holder.data
    readonly property bool still: plain || HorizontalParts.riseDuration === 0
    property real rise: still ? 1 : 0      // the animation value, 0 to 1
    property real lift: still ? 1 : 0      // the same value through the curve
    dismissible: false

    PopupLayout {
        id: layout
        opacity: frame.rise
        transform: Translate { y: (1 - frame.lift) * Scaler.h(200) }
        enabled: !frame.plain
        Item { id: framed; width: frame.plain ? 0 : holder.width; height: frame.plain ? 0 : holder.height }
    }
    Item { id: plainBox; width: frame.plain ? holder.width : 0; height: frame.plain ? holder.height : 0 }
    Item {
        id: holder
        parent: frame.plain ? plainBox : framed
        width: childrenRect.width
        height: childrenRect.height
    }
    ParallelAnimation {
        running: !frame.still
        NumberAnimation { target: frame; property: "rise"; from: 0; to: 1; duration: HorizontalParts.riseDuration }
        NumberAnimation { target: frame; property: "lift"; from: 0; to: 1; duration: HorizontalParts.riseDuration; easing.type: Easing.InOutBack }
    }
}
