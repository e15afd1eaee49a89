// Text styles of one weight: one constant per design font size (k46 is 46). A style has
// no colour, spacing or line height; texts take their colour from where they are drawn
// and scale the size with Scaler.sp when they draw.
pragma Singleton
import QtQuick

QtObject {
    readonly property string family: "PretendardMedium"
    readonly property int weight: 500

    readonly property font k10: Qt.font({ family: family, weight: weight, pixelSize: 10, italic: false })
    readonly property font k12: Qt.font({ family: family, weight: weight, pixelSize: 12, italic: false })
    readonly property font k14: Qt.font({ family: family, weight: weight, pixelSize: 14, italic: false })
    readonly property font k15: Qt.font({ family: family, weight: weight, pixelSize: 15, italic: false })
    readonly property font k16: Qt.font({ family: family, weight: weight, pixelSize: 16, italic: false })
    readonly property font k18: Qt.font({ family: family, weight: weight, pixelSize: 18, italic: false })
    readonly property font k19: Qt.font({ family: family, weight: weight, pixelSize: 19, italic: false })
    readonly property font k20: Qt.font({ family: family, weight: weight, pixelSize: 20, italic: false })
    readonly property font k22: Qt.font({ family: family, weight: weight, pixelSize: 22, italic: false })
    readonly property font k24: Qt.font({ family: family, weight: weight, pixelSize: 24, italic: false })
    readonly property font k25: Qt.font({ family: family, weight: weight, pixelSize: 25, italic: false })
    readonly property font k26: Qt.font({ family: family, weight: weight, pixelSize: 26, italic: false })
    readonly property font k28: Qt.font({ family: family, weight: weight, pixelSize: 28, italic: false })
    readonly property font k29: Qt.font({ family: family, weight: weight, pixelSize: 29, italic: false })
    readonly property font k32: Qt.font({ family: family, weight: weight, pixelSize: 32, italic: false })
    readonly property font k33: Qt.font({ family: family, weight: weight, pixelSize: 33, italic: false })
    readonly property font k34: Qt.font({ family: family, weight: weight, pixelSize: 34, italic: false })
    readonly property font k36: Qt.font({ family: family, weight: weight, pixelSize: 36, italic: false })
    readonly property font k37: Qt.font({ family: family, weight: weight, pixelSize: 37, italic: false })
    readonly property font k38: Qt.font({ family: family, weight: weight, pixelSize: 38, italic: false })
    readonly property font k39: Qt.font({ family: family, weight: weight, pixelSize: 39, italic: false })
    readonly property font k40: Qt.font({ family: family, weight: weight, pixelSize: 40, italic: false })
    readonly property font k41: Qt.font({ family: family, weight: weight, pixelSize: 41, italic: false })
    readonly property font k42: Qt.font({ family: family, weight: weight, pixelSize: 42, italic: false })
    readonly property font k43: Qt.font({ family: family, weight: weight, pixelSize: 43, italic: false })
    readonly property font k45: Qt.font({ family: family, weight: weight, pixelSize: 45, italic: false })
    readonly property font k46: Qt.font({ family: family, weight: weight, pixelSize: 46, italic: false })
    readonly property font k50: Qt.font({ family: family, weight: weight, pixelSize: 50, italic: false })
    readonly property font k52: Qt.font({ family: family, weight: weight, pixelSize: 52, italic: false })
    readonly property font k60: Qt.font({ family: family, weight: weight, pixelSize: 60, italic: false })
}
