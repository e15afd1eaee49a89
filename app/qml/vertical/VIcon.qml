// Line icons of the vertical screens, drawn at any size: close, back arrow, shift (outlined
// or filled), plus, minus, chevrons, circled cross.
import QtQuick

Canvas {
    id: icon
    property string kind: "close"
    property color color: "white"
    property real stroke: Math.max(2, width / 10)
    width: 40
    height: 40
    onKindChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const c = getContext("2d")
        const w = width, h = height
        c.reset()
        c.strokeStyle = icon.color
        c.fillStyle = icon.color
        c.lineWidth = icon.stroke
        c.lineCap = "round"
        c.lineJoin = "round"
        c.beginPath()
        switch (kind) {
        case "close":
            c.moveTo(w * 0.2, h * 0.2); c.lineTo(w * 0.8, h * 0.8)
            c.moveTo(w * 0.8, h * 0.2); c.lineTo(w * 0.2, h * 0.8)
            c.stroke()
            break
        case "circledCross":
            c.arc(w / 2, h / 2, w / 2 - c.lineWidth, 0, Math.PI * 2)
            c.moveTo(w * 0.35, h * 0.35); c.lineTo(w * 0.65, h * 0.65)
            c.moveTo(w * 0.65, h * 0.35); c.lineTo(w * 0.35, h * 0.65)
            c.stroke()
            break
        case "back":
            c.moveTo(w * 0.85, h * 0.5); c.lineTo(w * 0.15, h * 0.5)
            c.moveTo(w * 0.4, h * 0.25); c.lineTo(w * 0.15, h * 0.5); c.lineTo(w * 0.4, h * 0.75)
            c.stroke()
            break
        case "shiftOutline":
        case "shiftFilled":
            c.moveTo(w * 0.5, h * 0.12); c.lineTo(w * 0.88, h * 0.52); c.lineTo(w * 0.66, h * 0.52)
            c.lineTo(w * 0.66, h * 0.88); c.lineTo(w * 0.34, h * 0.88); c.lineTo(w * 0.34, h * 0.52)
            c.lineTo(w * 0.12, h * 0.52); c.closePath()
            if (kind === "shiftFilled") c.fill(); else c.stroke()
            break
        case "plus":
            c.moveTo(w * 0.5, h * 0.15); c.lineTo(w * 0.5, h * 0.85)
            c.moveTo(w * 0.15, h * 0.5); c.lineTo(w * 0.85, h * 0.5)
            c.stroke()
            break
        case "minus":
            c.moveTo(w * 0.15, h * 0.5); c.lineTo(w * 0.85, h * 0.5)
            c.stroke()
            break
        case "chevronLeft":
            c.moveTo(w * 0.65, h * 0.15); c.lineTo(w * 0.3, h * 0.5); c.lineTo(w * 0.65, h * 0.85)
            c.stroke()
            break
        case "chevronRight":
            c.moveTo(w * 0.35, h * 0.15); c.lineTo(w * 0.7, h * 0.5); c.lineTo(w * 0.35, h * 0.85)
            c.stroke()
            break
        }
    }
}
