// A column with a fixed gap (screen units) between its children.
import QtQuick

Column {
    property real gap: 0
    spacing: gap
}
