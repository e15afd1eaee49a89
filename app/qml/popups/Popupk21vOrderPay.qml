// The vertical payment view as a popup of its own (the refund flow opens it so): a touch
// outside does not close it. Its inputs are set when it is opened; the view starts after
// them, so it takes its failure flag from what the opener passed.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    dismissible: false
    property bool isFail: false
    property var amount: undefined
    property var failMessage: undefined
    property var failTitle: undefined
    property var retryLabel: undefined
    property var retryAction: null
    readonly property var view: loader.item

    Loader {
        id: loader
        active: false
        Component.onCompleted: Qt.callLater(function() { loader.active = true })
        sourceComponent: OrderPayk21vView {
            isFail: popup.isFail
            amount: popup.amount
            failMessage: popup.failMessage
            failTitle: popup.failTitle
            retryLabel: popup.retryLabel
            retryAction: popup.retryAction
        }
    }
}
