// A white sheet over the page for the screen gallery of the shared parts, with a title.
import QtQuick
import Kiosk

PopupFrame {
    id: sheet
    property string title: ""
    default property alias parts: body.data
    Rectangle {
        width: sheet.width
        height: sheet.height
        color: "#F7F7F7"
        SizedText {
            x: Scaler.w(16); y: Scaler.h(10)
            value: sheet.title
            style: ThemeTextBold.k20
            color: ThemeColor.darkText
        }
        Item { id: body; x: Scaler.w(16); y: Scaler.h(50); width: sheet.width - Scaler.w(32); height: sheet.height - Scaler.h(60) }
    }
}
