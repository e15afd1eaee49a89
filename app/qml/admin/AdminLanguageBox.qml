// The offered languages: four check boxes in a frame, Korean and English above Chinese and
// Japanese. A tap asks for the opposite of what is shown.
import QtQuick
import Kiosk

Column {
    id: root
    property bool large: false
    spacing: Scaler.h(large ? 16 : 8)
    AdminCaption { large: root.large; width: root.width; value: Intl.texts.languageSelection }
    Rectangle {
        width: root.width
        height: grid.height + 2 * Scaler.h(root.large ? 24 : 10)
        radius: Scaler.r(8)
        border.width: 1
        border.color: ThemeColor.divider
        Grid {
            id: grid
            x: Scaler.w(root.large ? 24 : 12)
            anchors.verticalCenter: parent.verticalCenter
            columns: 2
            rowSpacing: Scaler.h(root.large ? 20 : 8)
            Repeater {
                model: [
                    { code: "KOR", key: "korean" }, { code: "ENG", key: "english" },
                    { code: "CHN", key: "chinese" }, { code: "JPN", key: "japanese" }
                ]
                Row {
                    required property var modelData
                    width: (root.width - 2 * grid.x) / 2
                    spacing: Scaler.w(root.large ? 16 : 8)
                    readonly property bool on: AdminScreens.languageFlags.indexOf(modelData.code) >= 0
                    DefaultCheckbox {
                        objectName: "language_" + modelData.code
                        value: parent.on
                        onToggled: function(next) { AdminScreens.changeLanguage(next, modelData.code) }
                    }
                    SizedText {
                        anchors.verticalCenter: parent.verticalCenter
                        style: root.large ? ThemeTextMedium.k32 : ThemeTextMedium.k16
                        color: ThemeColor.darkText
                        value: Intl.texts[modelData.key]
                    }
                }
            }
        }
    }
}
