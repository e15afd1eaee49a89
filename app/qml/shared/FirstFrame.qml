// Runs `shown` once, after the first frame of the window it is in has been drawn.
import QtQuick

Item {
    id: root
    signal shown()
    property bool done: false
    Connections {
        target: root.Window.window
        enabled: !root.done
        function onFrameSwapped() {
            root.done = true
            Qt.callLater(root.shown)
        }
    }
}
