// One menu card of the 10-inch grid: picture, the popular label or a gap, the name on up to
// two lines and the price. A sold-out card is covered and takes no taps.
import QtQuick
import Kiosk

MenuItemWrapper {
    id: root
    property string name: ""
    property real price: 0
    property string image: ""
    property var onPressed: null
    property bool isRecommended: false
    isSoldOut: false

    Rectangle {
        objectName: "foodCard"
        width: Scaler.w(168)
        height: column.height + Scaler.h(8)
        radius: Scaler.r(10)
        color: "white"
        clip: true
        Column {
            id: column
            width: parent.width
            SimpleImage {
                objectName: "cardImage"
                width: Scaler.w(168)
                height: Scaler.h(165)
                imageKey: root.image
            }
            Item {
                width: parent.width
                height: Scaler.h(root.isRecommended ? 20 : 24)
                SizedText {
                    objectName: "cardPopular"
                    visible: root.isRecommended
                    anchors.left: parent.left
                    anchors.leftMargin: Scaler.w(9)
                    anchors.verticalCenter: parent.verticalCenter
                    value: Intl.texts.popularMenu
                    style: ThemeTextBold.k10
                    color: "#C1A391"
                }
            }
            SizedText {
                objectName: "cardName"
                property bool storeData: true
                x: Scaler.w(9)
                width: Scaler.w(150)
                value: root.name
                style: ThemeTextMedium.k16
                color: "black"
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                height: Scaler.h(44)
            }
            MoneyText {
                objectName: "cardPrice"
                x: Scaler.w(9)
                width: Scaler.w(150)
                amount: root.price
                style: ThemeTextSemiBold.k19
                color: "black"
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (typeof root.onPressed === "function") root.onPressed()
        }
    }
}
