// Text styles of one weight: one constant per design font size (k46 is 46). A style has
// no colour, spacing or line height; texts take their colour from where they are drawn
// and scale the size with Scaler.sp when they draw.
pragma Singleton
import QtQuick

QtObject {
    readonly property string family: "PretendardBold"
    readonly property int weight: 700

    readonly property font k10: Qt.font({ family: family, weight: weight, pixelSize: 10, italic: false })
    readonly property font k16: Qt.font({ family: family, weight: weight, pixelSize: 16, italic: false })
    readonly property font k18: Qt.font({ family: family, weight: weight, pixelSize: 18, italic: false })
    readonly property font k19: Qt.font({ family: family, weight: weight, pixelSize: 19, italic: false })
    readonly property font k20: Qt.font({ family: family, weight: weight, pixelSize: 20, italic: false })
    readonly property font k21: Qt.font({ family: family, weight: weight, pixelSize: 21, italic: false })
    readonly property font k22: Qt.font({ family: family, weight: weight, pixelSize: 22, italic: false })
    readonly property font k23: Qt.font({ family: family, weight: weight, pixelSize: 23, italic: false })
    readonly property font k24: Qt.font({ family: family, weight: weight, pixelSize: 24, italic: false })
    readonly property font k26: Qt.font({ family: family, weight: weight, pixelSize: 26, italic: false })
    readonly property font k29: Qt.font({ family: family, weight: weight, pixelSize: 29, italic: false })
    readonly property font k30: Qt.font({ family: family, weight: weight, pixelSize: 30, italic: false })
    readonly property font k34: Qt.font({ family: family, weight: weight, pixelSize: 34, italic: false })
    readonly property font k36: Qt.font({ family: family, weight: weight, pixelSize: 36, italic: false })
    readonly property font k37: Qt.font({ family: family, weight: weight, pixelSize: 37, italic: false })
    readonly property font k40: Qt.font({ family: family, weight: weight, pixelSize: 40, italic: false })
    readonly property font k42: Qt.font({ family: family, weight: weight, pixelSize: 42, italic: false })
    readonly property font k43: Qt.font({ family: family, weight: weight, pixelSize: 43, italic: false })
    readonly property font k46: Qt.font({ family: family, weight: weight, pixelSize: 46, italic: false })
    readonly property font k50: Qt.font({ family: family, weight: weight, pixelSize: 50, italic: false })
    readonly property font k52: Qt.font({ family: family, weight: weight, pixelSize: 52, italic: false })
    readonly property font k54: Qt.font({ family: family, weight: weight, pixelSize: 54, italic: false })
    readonly property font k57: Qt.font({ family: family, weight: weight, pixelSize: 57, italic: false })
    readonly property font k59: Qt.font({ family: family, weight: weight, pixelSize: 59, italic: false })
    readonly property font k62: Qt.font({ family: family, weight: weight, pixelSize: 62, italic: false })
    readonly property font k64: Qt.font({ family: family, weight: weight, pixelSize: 64, italic: false })
}
