// The advertisement carousel of the home screens. The settings are read once, when the
// slider is made; it turns every slide time (not while another route covers its page),
// swipes move it by whole images, and the dots follow the image shown.
import QtQuick
import Kiosk

Item {
    id: root
    readonly property bool horizontal: App.isHorizontalLayout
    // Settings to use instead of the app's (the screen gallery passes its own).
    property var givenSettings: null
    property var capturedSettings: ({})
    readonly property var images: SharedParts.introImages(capturedSettings)
    readonly property int slideSeconds: SharedParts.slideSeconds(capturedSettings)
    property int currentIndex: 0
    readonly property bool turning: autoTurn.running
    readonly property real side: horizontal ? 580 : 1048
    Component.onCompleted: capturedSettings = givenSettings ? givenSettings : App.kioskSettings

    width: horizontal ? Scaler.w(580) : Scaler.w(1080)
    height: Scaler.h(side)

    // Whether a later route (popup or page) lies above the page this slider is on.
    function covered() {
        let item = root.parent
        while (item && !(item.objectName && item.objectName.indexOf("route:") === 0)) item = item.parent
        if (!item || item.index === undefined) return false
        return App.router.rowCount() - 1 > item.index
    }
    function advance() {
        if (images.length === 0 || covered()) return
        carousel.incrementCurrentIndex()
    }

    Rectangle {
        objectName: "sliderFrame"
        x: root.horizontal ? 0 : Scaler.w(16)
        width: root.horizontal ? root.width : root.width - Scaler.w(32)
        height: root.height
        radius: Scaler.r(root.horizontal ? 10 : 20)
        color: "#AD392F"
        clip: true
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Scaler.h(root.horizontal ? 148 : 260)
            color: "#4E0700"
            radius: parent.radius
        }
        PathView {
            id: carousel
            objectName: "sliderCarousel"
            anchors.fill: parent
            visible: root.images.length > 0
            model: root.images
            interactive: root.images.length > 1
            snapMode: PathView.SnapOneItem
            highlightRangeMode: PathView.StrictlyEnforceRange
            preferredHighlightBegin: 0.5
            preferredHighlightEnd: 0.5
            highlightMoveDuration: 800
            pathItemCount: Math.min(3, root.images.length)
            path: Path {
                startX: -carousel.width; startY: carousel.height / 2
                PathLine { x: carousel.width * 2; y: carousel.height / 2 }
            }
            delegate: Image {
                required property string modelData
                width: carousel.width
                height: carousel.height
                source: modelData
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: Scaler.w(root.horizontal ? 453 : 1048)
                sourceSize.height: Scaler.w(root.horizontal ? 453 : 1048)
                asynchronous: true
            }
            onCurrentIndexChanged: root.currentIndex = currentIndex
        }
        Row {
            objectName: "sliderDots"
            visible: root.images.length > 0
            spacing: root.horizontal ? Scaler.w(6) : Scaler.w(20)
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Scaler.h(root.horizontal ? 26 : 66)
            anchors.horizontalCenter: root.horizontal ? parent.horizontalCenter : undefined
            anchors.right: root.horizontal ? undefined : parent.right
            anchors.rightMargin: Scaler.w(30)
            Repeater {
                model: root.images.length
                Rectangle {
                    required property int index
                    objectName: "sliderDot" + index
                    width: Scaler.small(root.horizontal ? 6 : 16)
                    height: width
                    radius: width / 2
                    color: "white"
                    opacity: index === root.currentIndex ? 1 : 0.4
                }
            }
        }
    }
    Timer {
        id: autoTurn
        objectName: "sliderTimer"
        interval: root.slideSeconds * 1000
        repeat: true
        running: root.images.length > 0
        onTriggered: root.advance()
    }
}
