// The product logo: 80 x 18 units on the horizontal layout, 210 x 46 on the vertical one.
import QtQuick
import Kiosk

Image {
    readonly property bool horizontal: App.isHorizontalLayout
    width: Scaler.w(horizontal ? 80 : 210)
    height: Scaler.h(horizontal ? 18 : 46)
    source: "qrc:/qt/qml/Kiosk/assets/images/zuvra_logo.svg"
    sourceSize.width: width
    sourceSize.height: height
    fillMode: Image.PreserveAspectFit
}
