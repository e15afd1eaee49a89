// Stands in for the vertical receipt popup until that screen is built.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    dismissible: false
    StandIn {
        objectName: "PopUpk21vOrderReceipt"
        name: "PopUpk21vOrderReceipt"
        width: Scaler.w(860); height: Scaler.h(600)
    }
}
