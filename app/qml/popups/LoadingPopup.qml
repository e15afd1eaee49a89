// The shared loading popup: modal, only a centred spinner.
import QtQuick
import Kiosk

PopupFrame {
    dismissible: false
    Spinner { size: Scaler.small(60) }
}
