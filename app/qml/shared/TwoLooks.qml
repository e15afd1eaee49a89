// Shows the horizontal or the vertical look of a view: chosen when it is built and again
// when the app root is rebuilt ("init"), never by listening to the layout flag itself.
import QtQuick
import Kiosk

Loader {
    id: looks
    property Component horizontal
    property Component vertical
    anchors.fill: parent
    function choose() { sourceComponent = App.isHorizontalLayout ? horizontal : vertical }
    Component.onCompleted: choose()
    Connections {
        target: App
        function onRebuilt() { looks.choose() }
    }
}
