// The idle return time: 60, 90 and 120 seconds; a stored value other than these selects none.
import QtQuick
import Kiosk

Column {
    id: root
    property bool large: false
    spacing: Scaler.h(large ? 16 : 8)
    AdminCaption { large: root.large; width: root.width; value: Intl.texts.screenTravelTime }
    Row {
        spacing: Scaler.w(root.large ? 60 : 24)
        Repeater {
            model: [60, 90, 120]
            Row {
                required property int modelData
                spacing: Scaler.w(root.large ? 16 : 8)
                DefaultRadio {
                    objectName: "returnTime_" + modelData
                    value: AdminScreens.returnTime === modelData
                    onToggled: AdminScreens.changeTimeDuration(modelData)
                }
                SizedText {
                    anchors.verticalCenter: parent.verticalCenter
                    style: root.large ? ThemeTextMedium.k32 : ThemeTextMedium.k16
                    color: ThemeColor.darkText
                    value: (Intl.texts, Intl.seconds(modelData))
                }
            }
        }
    }
}
