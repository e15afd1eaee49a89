// customToolTip: the balloon the 10-inch basket rows show their chosen options in. The text
// is medium 12, dark grey, left-aligned and never cut, on a light fill with the accent
// border. It opens below the item it is made in (its parent), dims nothing, has no close
// button, and closes on a press outside both itself and that item (a tap on the item is the
// item's own toggle). It lives in the window's overlay, so a clipping list cannot cut it.
import QtQuick
import QtQuick.Controls
import Kiosk

Popup {
    id: tip
    property string text: ""
    y: parent ? parent.height + Scaler.h(4) : 0
    // Kept inside the window near its edges.
    margins: Scaler.w(4)
    modal: false
    dim: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    padding: Scaler.w(8)
    topPadding: Scaler.h(6)
    bottomPadding: Scaler.h(6)
    background: Rectangle {
        objectName: "toolTipBalloon"
        color: "#FFFAF8"
        border.color: ThemeColor.accent
        border.width: Math.max(1, Scaler.w(1))
        radius: Scaler.r(6)
    }
    contentItem: SizedText {
        objectName: "toolTipText"
        value: tip.text
        style: ThemeTextMedium.k12
        color: ThemeColor.darkText
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.NoWrap
    }
}
