// The content of the vertical basket panel: one row per basket line, or the handle bar that
// the closed panel shows.
import QtQuick
import Kiosk

Item {
    id: panel
    property var cart: null
    readonly property var lines: cart ? cart.basket : []
    height: Scaler.h(513)

    Rectangle {
        objectName: "panelHandle"
        visible: panel.lines.length === 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: Scaler.h(20)
        width: Scaler.w(120)
        height: Scaler.h(10)
        radius: Scaler.r(10)
        color: ThemeColor.divider
    }
    ListView {
        objectName: "basketList"
        visible: panel.lines.length > 0
        anchors.fill: parent
        anchors.topMargin: Scaler.h(20)
        clip: true
        // Row by row, so a change keeps the scroll position and the rows.
        model: panel.cart ? panel.cart.basketModel : null
        delegate: BottomSheetk21vWidget {
            required property var basketLine
            required property int index
            objectName: "basketRow:" + index
            width: ListView.view.width
            line: basketLine
            rowIndex: index
            cart: panel.cart
        }
    }
}
