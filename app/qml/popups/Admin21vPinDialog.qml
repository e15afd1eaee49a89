// The vertical admin PIN page as a dialog opened from the home screen's product logo: a tap
// beside it does not close it. It enters by sliding 200 px up into place with a slight
// overshoot while it fades in. The page inside takes this dialog's handle, so closing
// itself closes the dialog.
import QtQuick
import Kiosk

Item {
    id: dialog
    property int handle: -1
    property bool dismissible: false
    property bool refusesBack: false
    property real t: 0
    readonly property real eased: easeInOutBack(t)
    function close() { App.closePopup(handle) }

    // The cubic Bézier (0.68, -0.55) (0.265, 1.55) at time x: find the curve parameter by
    // bisection on x, then read y.
    function easeInOutBack(x) {
        function bez(a, b, s) { return 3 * a * s * (1 - s) * (1 - s) + 3 * b * s * s * (1 - s) + s * s * s }
        let lo = 0, hi = 1, s = x
        for (let i = 0; i < 30; ++i) {
            s = (lo + hi) / 2
            if (bez(0.68, 0.265, s) < x) lo = s; else hi = s
        }
        return bez(-0.55, 1.55, s)
    }
    NumberAnimation on t { from: 0; to: 1; duration: 250 }

    // Barrier taps do nothing.
    MouseArea { anchors.fill: parent }
    Loader {
        id: page
        objectName: "adminPinPage"
        anchors.fill: parent
        source: App.pageUrl("Admin21vLoginPage")
        transform: Translate { y: (1 - dialog.eased) * 200 }
        opacity: dialog.t
        onLoaded: {
            if (item.handle !== undefined) item.handle = Qt.binding(function() { return dialog.handle })
            if (item.dismissible !== undefined) item.dismissible = false
        }
    }
}
