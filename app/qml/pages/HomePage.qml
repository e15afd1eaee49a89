// The root page: a spinner and the wait text while the device starts. After its first
// frame it registers the navigation context and dispatches the device initialisation;
// it never navigates itself and refuses back requests (the router keeps "/" in place).
import QtQuick
import Kiosk

Rectangle {
    id: page
    color: "white"
    property bool started: false

    Column {
        anchors.centerIn: parent
        Spinner {
            objectName: "homeSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            size: Scaler.small(48)
        }
        Item { width: 1; height: Scaler.h(20) }
        Text {
            objectName: "waitText"
            text: Intl.texts.waitLoading
            font.family: ThemeTextMedium.k40.family
            font.weight: ThemeTextMedium.k40.weight
            font.pixelSize: Scaler.sp(40)
            horizontalAlignment: Text.AlignLeft
        }
    }
    FirstFrame {
        onShown: {
            page.started = true
            App.startDevice()
        }
    }
}
