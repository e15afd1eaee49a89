// A small alert: title, text and one confirm button that closes it. It slides in from
// below; a tap outside also closes it.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    property string title: ""
    property string message: ""
    property string confirmText: ""
    property real rise: HorizontalParts.riseDuration === 0 ? 1 : 0
    NumberAnimation on rise { running: HorizontalParts.riseDuration > 0; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    Rectangle {
        objectName: "alertBox"
        width: Scaler.w(250)
        height: column.height + Scaler.h(40)
        radius: Scaler.r(15)
        color: "white"
        transform: Translate { y: (1 - popup.rise) * Scaler.h(300) }
        Column {
            id: column
            x: Scaler.w(16); y: Scaler.h(20)
            width: parent.width - Scaler.w(32)
            spacing: Scaler.h(12)
            SizedText { objectName: "alertTitle"; width: parent.width; horizontalAlignment: Text.AlignHCenter; value: popup.title; style: ThemeTextBold.k20; color: "black" }
            SizedText { objectName: "alertText"; width: parent.width; horizontalAlignment: Text.AlignHCenter; value: popup.message; style: ThemeTextMedium.k16; color: "black" }
            PrimaryButton {
                objectName: "alertConfirm"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Scaler.w(120); height: Scaler.h(44)
                borderRadius: Scaler.r(8)
                text: popup.confirmText
                action: function() { popup.close() }
            }
        }
    }
}
