// A confirmation over a black veil at 80 %: message, a quiet cancel and a filled button that
// runs the action without closing first. A tap on the veil closes it without any action.
import QtQuick
import Kiosk

Item {
    id: popup
    property int handle: -1
    property bool dismissible: true
    property string message: ""
    property string confirmText: ""
    property var action: null
    readonly property bool large: !App.isHorizontalLayout
    function close() { App.closePopup(handle) }

    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.8) }
    MouseArea { objectName: "confirmVeil"; anchors.fill: parent; onClicked: popup.close() }
    Rectangle {
        anchors.centerIn: parent
        readonly property real pad: Scaler.w(popup.large ? 50 : 30)
        width: Scaler.w(popup.large ? 860 : 520)
        height: column.height + 2 * pad
        radius: Scaler.r(popup.large ? 30 : 16)
        color: "white"
        MouseArea { anchors.fill: parent }
        Column {
            id: column
            x: parent.pad; y: parent.pad
            width: parent.width - 2 * parent.pad
            spacing: Scaler.h(popup.large ? 50 : 24)
            SizedText {
                objectName: "confirmMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                style: popup.large ? (Intl.locale === "ko" ? ThemeTextBold.k40 : ThemeTextBold.k34)
                                   : (Intl.locale === "ko" ? ThemeTextBold.k22 : ThemeTextBold.k19)
                color: ThemeColor.darkText
                value: popup.message
            }
            Row {
                width: parent.width
                spacing: Scaler.w(12)
                readonly property real third: (width - spacing) / 3
                PrimaryButton {
                    objectName: "confirmCancel"
                    width: parent.third
                    height: Scaler.h(popup.large ? 120 : 53)
                    buttonType: ButtonType.Link
                    btnTextColor: ThemeColor.grey8B
                    btnTextStyle: popup.large ? ThemeTextBold.k37 : ThemeTextBold.k19
                    text: Intl.texts.cancellation
                    action: function() { popup.close() }
                }
                PrimaryButton {
                    objectName: "confirmAccept"
                    width: 2 * parent.third
                    height: Scaler.h(popup.large ? 120 : 53)
                    borderRadius: Scaler.r(8)
                    btnTextStyle: popup.large ? ThemeTextBold.k37 : ThemeTextBold.k19
                    text: popup.confirmText
                    action: function() { if (typeof popup.action === "function") popup.action() }
                }
            }
        }
    }
}
