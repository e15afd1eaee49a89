// An item's picture: a web address, or a key of the engine's image folder (shown at once
// when the file exists, refreshed when the engine downloads a newer one). Loads once,
// after its first frame; a key that leaves the image folder counts as no key.
import QtQuick
import Kiosk

Item {
    id: root
    property string imageKey: ""
    readonly property color defaultImageColor: "#EEEEEE"
    readonly property bool showsImage: loader.loaded && loader.loadedKey === imageKey && loader.source.toString() !== ""
    readonly property alias source: loader.source
    clip: true

    ImageSource { id: loader }
    FirstFrame { onShown: loader.load(root.imageKey) }

    Image {
        objectName: "simpleImagePicture"
        anchors.fill: parent
        visible: root.showsImage
        source: root.showsImage ? loader.source : ""
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: root.width
        sourceSize.height: root.height
        asynchronous: true
        cache: false
    }
    Rectangle {
        objectName: "simpleImagePlaceholder"
        anchors.fill: parent
        visible: !root.showsImage
        color: root.defaultImageColor
        Image {
            anchors.centerIn: parent
            source: "qrc:/qt/qml/Kiosk/assets/images/no_image.png"
            width: Math.min(parent.width, parent.height) * 0.5
            height: width
            fillMode: Image.PreserveAspectFit
        }
    }
}
