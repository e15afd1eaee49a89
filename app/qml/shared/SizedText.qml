// Text in a theme style whose size is in design units: the size is converted by the text
// factor when drawn; lines wrap at word boundaries.
import QtQuick
import Kiosk

Text {
    property var style: null
    property var value: ""
    text: value === undefined || value === null ? "" : String(value)
    font.family: style ? style.family : ThemeTextRegular.family
    font.weight: style ? style.weight : ThemeTextRegular.weight
    font.pixelSize: Scaler.sp(style ? style.pixelSize : 16)
    wrapMode: Text.WordWrap
}
