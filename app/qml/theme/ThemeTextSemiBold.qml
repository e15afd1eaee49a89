// Text styles of one weight: one constant per design font size (k46 is 46). A style has
// no colour, spacing or line height; texts take their colour from where they are drawn
// and scale the size with Scaler.sp when they draw.
pragma Singleton
import QtQuick

QtObject {
    readonly property string family: "PretendardSemiBold"
    readonly property int weight: 600

    readonly property font k13: Qt.font({ family: family, weight: weight, pixelSize: 13, italic: false })
    readonly property font k14: Qt.font({ family: family, weight: weight, pixelSize: 14, italic: false })
    readonly property font k18: Qt.font({ family: family, weight: weight, pixelSize: 18, italic: false })
    readonly property font k19: Qt.font({ family: family, weight: weight, pixelSize: 19, italic: false })
    readonly property font k21: Qt.font({ family: family, weight: weight, pixelSize: 21, italic: false })
    readonly property font k22: Qt.font({ family: family, weight: weight, pixelSize: 22, italic: false })
    readonly property font k24: Qt.font({ family: family, weight: weight, pixelSize: 24, italic: false })
    readonly property font k26: Qt.font({ family: family, weight: weight, pixelSize: 26, italic: false })
    readonly property font k33: Qt.font({ family: family, weight: weight, pixelSize: 33, italic: false })
    readonly property font k36: Qt.font({ family: family, weight: weight, pixelSize: 36, italic: false })
    readonly property font k38: Qt.font({ family: family, weight: weight, pixelSize: 38, italic: false })
    readonly property font k40: Qt.font({ family: family, weight: weight, pixelSize: 40, italic: false })
    readonly property font k41: Qt.font({ family: family, weight: weight, pixelSize: 41, italic: false })
    readonly property font k42: Qt.font({ family: family, weight: weight, pixelSize: 42, italic: false })
    readonly property font k43: Qt.font({ family: family, weight: weight, pixelSize: 43, italic: false })
    readonly property font k44: Qt.font({ family: family, weight: weight, pixelSize: 44, italic: false })
    readonly property font k45: Qt.font({ family: family, weight: weight, pixelSize: 45, italic: false })
    readonly property font k48: Qt.font({ family: family, weight: weight, pixelSize: 48, italic: false })
    readonly property font k52: Qt.font({ family: family, weight: weight, pixelSize: 52, italic: false })
    readonly property font k57: Qt.font({ family: family, weight: weight, pixelSize: 57, italic: false })
}
