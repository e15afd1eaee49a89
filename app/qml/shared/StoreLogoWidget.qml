// The store's logo ("kiosk.imageUrl.logo1"), stretched to its box; a ring while it loads,
// the placeholder picture when it fails or there is no address.
import QtQuick
import Kiosk

Item {
    id: root
    readonly property bool horizontal: App.isHorizontalLayout
    width: Scaler.w(horizontal ? 98 : 230)
    height: Scaler.h(horizontal ? 40 : 96)
    readonly property string address: {
        const value = App.kioskSettings["kiosk.imageUrl.logo1"]
        return value && SharedParts.isWebImage(value) ? (value.indexOf("://") >= 0 ? value : "http://" + value) : ""
    }
    Image {
        id: logo
        objectName: "storeLogo"
        anchors.fill: parent
        source: root.address
        fillMode: Image.Stretch
        asynchronous: true
    }
    Spinner {
        anchors.centerIn: parent
        visible: logo.status === Image.Loading
    }
    Image {
        objectName: "storeLogoPlaceholder"
        anchors.fill: parent
        visible: root.address === "" || logo.status === Image.Error
        source: "qrc:/qt/qml/Kiosk/assets/images/no_image.png"
        fillMode: Image.PreserveAspectFit
    }
}
