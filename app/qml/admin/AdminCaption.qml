// A caption above a control of the admin kiosk-settings tab.
import QtQuick
import Kiosk

SizedText {
    property bool large: false
    elide: Text.ElideRight
    maximumLineCount: 1
    style: large ? ThemeTextBold.k34 : ThemeTextBold.k16
    color: ThemeColor.darkText
}
