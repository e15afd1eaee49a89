// A row with a fixed gap (screen units) between its children.
import QtQuick

Row {
    property real gap: 0
    spacing: gap
}
