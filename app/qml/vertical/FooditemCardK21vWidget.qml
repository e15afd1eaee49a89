// One menu card of the vertical cart page: picture, the popular label line (kept empty for
// other items so names line up), the name in at most two lines and the price. A sold-out
// card is covered and ignores taps.
import QtQuick
import Kiosk
import "Lines.js" as Lines

MenuItemWrapper {
    id: wrapper
    property var entry: ({})
    property var tapAction: null
    isSoldOut: Lines.isSoldOut(entry)

    Rectangle {
        id: card
        width: Scaler.w(265)
        height: Scaler.h(456)
        radius: Scaler.r(12)
        color: "white"
        clip: true
        SimpleImage {
            objectName: "cardImage"
            width: parent.width
            height: Scaler.h(265)
            imageKey: VerticalParts.cardImageKey(wrapper.entry)
        }
        Column {
            x: Scaler.w(12)
            y: Scaler.h(265 + 11)
            width: parent.width - Scaler.w(24)
            SizedText {
                objectName: "cardPopular"
                width: parent.width
                height: Scaler.h(24)
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                value: Lines.isRecommended(wrapper.entry) ? Intl.texts.popularMenu : ""
                style: ThemeTextBold.k20
                color: "#C1A391"
            }
            SizedText {
                objectName: "cardName"
                property bool storeData: true
                width: parent.width
                height: Scaler.h(76)
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                value: Lines.name(wrapper.entry)
                style: ThemeTextMedium.k32
                lineHeightMode: Text.FixedHeight
                lineHeight: Scaler.h(38)
                color: "black"
            }
            Item { width: 1; height: Scaler.h(6) }
            MoneyText {
                objectName: "cardPrice"
                width: parent.width
                amount: Lines.unitPrice(wrapper.entry)
                style: ThemeTextSemiBold.k40
                color: "black"
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (typeof wrapper.tapAction === "function") wrapper.tapAction()
        }
    }
}
