// Opens a page of another screen by its component name as a rising popup (the admin PIN
// page from the home screen). A name without a page shows a named stand-in.
import QtQuick
import Kiosk

RisingFrame {
    id: popup
    property string component: ""
    Loader {
        id: page
        objectName: "risingPage"
        source: popup.component !== "" ? App.pageUrl(popup.component) : ""
        onLoaded: if (item.handle !== undefined) item.handle = popup.handle
    }
    StandIn {
        visible: page.status === Loader.Error || page.status === Loader.Null
        width: Scaler.w(400)
        height: Scaler.h(300)
        name: popup.component
    }
}
