// The standard button. Width and height are screen units used as given (234 x 53 by
// default, not scaled). While loading it shows the spinner and ignores presses; a Disabled
// button keeps its fill colour, gives no feedback and ignores presses.
import QtQuick
import Kiosk

Item {
    id: root
    property string text: ""
    property var action: null
    property color borderColor: "transparent"
    property bool hasBorderColor: false
    property real borderRadius: -1
    property color btnColor: ThemeColor.accent
    property color btnTextColor: "white"
    property var btnTextStyle: null
    property int buttonType: ButtonType.Main
    property bool isLoading: false
    property string leftIcon: ""
    property string rightIcon: ""
    width: 234
    height: 53

    signal clicked()
    readonly property bool interactive: !isLoading && buttonType !== ButtonType.Disabled
    readonly property bool ghost: buttonType === ButtonType.Ghost
    readonly property bool link: buttonType === ButtonType.Link

    Rectangle {
        id: face
        objectName: "buttonFace"
        anchors.fill: parent
        radius: root.borderRadius >= 0 ? root.borderRadius : Scaler.r(4)
        color: root.ghost || root.link ? "transparent" : root.btnColor
        border.width: root.ghost ? 1 : 0
        border.color: root.hasBorderColor ? root.borderColor : ThemeColor.accent
        opacity: area.pressed && root.interactive ? 0.85 : 1
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        visible: !root.isLoading
        // What the label may take: the face less a small inset and the icons beside it.
        readonly property real room: root.width - 2 * Math.min(12, root.width * 0.06)
                                     - (leftImage.visible ? leftImage.width + spacing : 0)
                                     - (rightImage.visible ? rightImage.width + spacing : 0)
        // Icons keep the height of a line at the style's own size, whatever the label shrinks to.
        FontMetrics { id: lineMetrics; font: label.font }
        Image { id: leftImage; anchors.verticalCenter: parent.verticalCenter; visible: root.leftIcon !== ""; source: root.leftIcon; height: lineMetrics.height; fillMode: Image.PreserveAspectFit }
        Text {
            id: label
            text: root.text
            // A long translation shrinks to fit the face (down to half its size, never under
            // the theme's smallest), then elides. The label is as tall as the face and centres
            // its line, so a shrunk line stays in the middle rather than at the top of a box
            // sized for the full size.
            width: Math.max(0, Math.min(implicitWidth, content.room))
            height: root.height
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.max(Scaler.sp(10), Math.round(font.pixelSize / 2))
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            // Styles hold design sizes; the text factor applies when they are drawn.
            readonly property font style: root.btnTextStyle ? root.btnTextStyle : ThemeTextBold.k19
            font.family: style.family
            font.weight: style.weight
            font.pixelSize: Scaler.sp(style.pixelSize)
            color: root.buttonType === ButtonType.Disabled ? ThemeColor.disabledForeground
                 : root.ghost ? ThemeColor.darkText : root.btnTextColor
        }
        Image { id: rightImage; anchors.verticalCenter: parent.verticalCenter; visible: root.rightIcon !== ""; source: root.rightIcon; height: lineMetrics.height; fillMode: Image.PreserveAspectFit }
    }
    LoadingWidget {
        anchors.centerIn: parent
        visible: root.isLoading
        size: root.height * 0.5
        color: root.ghost ? ThemeColor.accent : "white"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: {
            if (!root.interactive) return
            if (typeof root.action === "function") root.action()
            root.clicked()
        }
    }
}
