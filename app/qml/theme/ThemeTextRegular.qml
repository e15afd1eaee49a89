// Text styles of one weight: one constant per design font size (k46 is 46). A style has
// no colour, spacing or line height; texts take their colour from where they are drawn
// and scale the size with Scaler.sp when they draw.
pragma Singleton
import QtQuick

QtObject {
    readonly property string family: "PretendardRegular"
    readonly property int weight: 400

    readonly property font k16: Qt.font({ family: family, weight: weight, pixelSize: 16, italic: false })
    readonly property font k20: Qt.font({ family: family, weight: weight, pixelSize: 20, italic: false })
    readonly property font k22: Qt.font({ family: family, weight: weight, pixelSize: 22, italic: false })
    readonly property font k28: Qt.font({ family: family, weight: weight, pixelSize: 28, italic: false })
    readonly property font k32: Qt.font({ family: family, weight: weight, pixelSize: 32, italic: false })
    readonly property font k33: Qt.font({ family: family, weight: weight, pixelSize: 33, italic: false })
    readonly property font k34: Qt.font({ family: family, weight: weight, pixelSize: 34, italic: false })
    readonly property font k38: Qt.font({ family: family, weight: weight, pixelSize: 38, italic: false })
    readonly property font k40: Qt.font({ family: family, weight: weight, pixelSize: 40, italic: false })
    readonly property font k54: Qt.font({ family: family, weight: weight, pixelSize: 54, italic: false })
    readonly property font k60: Qt.font({ family: family, weight: weight, pixelSize: 60, italic: false })
    readonly property font k92: Qt.font({ family: family, weight: weight, pixelSize: 92, italic: false })
}
