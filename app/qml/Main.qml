// ZuvraKiosk: the root view. It applies the design size, shows the router's stack (pages
// with the popups above them) and rebuilds when the admin controller announces "init".
import QtQuick
import Kiosk

Window {
    id: window
    readonly property real designWidth: App.isHorizontalLayout ? 1024 : 1080
    readonly property real designHeight: App.isHorizontalLayout ? 600 : 1920
    // On a desktop smaller than the design size the window shrinks and keeps its shape (the
    // views scale with it); the kiosk's own screen, and offscreen renders, get the design size.
    readonly property real fit: {
        if (Qt.platform.pluginName === "offscreen") return 1
        const w = Screen.desktopAvailableWidth, h = Screen.desktopAvailableHeight - 48
        if (w <= 0 || h <= 0) return 1
        return Math.min(1, w / designWidth, h / designHeight)
    }
    width: Math.round(designWidth * fit)
    height: Math.round(designHeight * fit)
    visible: true
    title: ""
    color: "white"

    property int builds: 0

    Binding { target: Scaler; property: "screenWidth"; value: window.width }
    Binding { target: Scaler; property: "screenHeight"; value: window.height }

    Loader {
        id: appRoot
        anchors.fill: parent
        focus: true
        sourceComponent: routedApp
    }

    // "init": the design size and every two-look view are chosen again; pages keep their
    // state, so start steps (device start, prompts) do not run again.
    Connections {
        target: App
        function onRebuilt() {
            Scaler.handleScreenSize()
            window.builds += 1
        }
    }

    Component {
        id: routedApp
        FocusScope {
            focus: true
            width: window.width
            height: window.height
            Component.onCompleted: {
                Scaler.handleScreenSize()
                window.builds += 1
            }
            Keys.onBackPressed: App.router.back()
            Keys.onEscapePressed: App.router.back()

            Repeater {
                model: App.router
                delegate: Loader {
                    required property int index
                    required property string kind
                    required property string component
                    required property int entryKey
                    required property var props
                    required property bool dismissible
                    objectName: "route:" + component
                    width: window.width
                    height: window.height
                    z: index
                    source: App.pageUrl(component)
                    onLoaded: {
                        for (const key in props) item[key] = props[key]
                        if (kind !== "popup") return
                        item.handle = entryKey
                        item.dismissible = dismissible
                    }
                }
            }
        }
    }
}
