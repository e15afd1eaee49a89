// The colours that carry a meaning across the screens.
pragma Singleton
import QtQuick

QtObject {
    readonly property color accent: "#E95B1A"
    readonly property color disabledForeground: Qt.rgba(1, 1, 1, 0.5)
    readonly property color darkText: "#3E3E3E"
    readonly property color grey70: "#707070"
    readonly property color greyA7: "#A7A7A7"
    readonly property color grey8B: "#8B8B8B"
    readonly property color divider: "#D6D6D6"
}
