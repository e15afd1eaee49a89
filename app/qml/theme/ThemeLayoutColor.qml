// The dimming laid behind customer popups.
pragma Singleton
import QtQuick

QtObject {
    readonly property color barrierColor: Qt.rgba(0, 0, 0, 0.7)
}
