// The admin PIN popup of both layouts: masked entry, the twelve keys, cancel and confirm.
// The entry lives only as long as the popup; the PIN itself stays in the app core (its
// length is asked at each press, the entry is compared on confirm). A tap beside the popup
// does not close it. After too many wrong PINs entry is locked for a while: the message line
// counts the seconds down and the keys stay greyed until entry opens again.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    property bool large: false
    property string entry: ""
    readonly property var labels: ["1", "2", "3", "4", "5", "6", "7", "8", "9", Intl.texts.deleted, "0", "C"]
    onDismissibleChanged: if (dismissible) dismissible = false
    Component.onCompleted: {
        dismissible = false
        refreshLock()
    }

    // Seconds until entry opens again (0: open), read at each press and each second.
    property int lockSeconds: 0
    function refreshLock() { lockSeconds = AdminScreens.pinLockSeconds() }
    Timer { interval: 1000; repeat: true; running: popup.lockSeconds > 0; onTriggered: popup.refreshLock() }

    function handlebottom(label) {
        entry = AdminScreens.pinPress(entry, label)
        refreshLock()
    }
    function confirm() {
        if (!AdminScreens.confirmPin(entry, handle)) entry = ""
        refreshLock()
    }

    readonly property real unit: large ? 1.9 : 1
    Rectangle {
        objectName: "pinBox"
        readonly property real pad: Scaler.w(24 * popup.unit)
        width: Scaler.w(360 * popup.unit) + 2 * pad
        height: column.height + 2 * pad
        radius: Scaler.r(popup.large ? 30 : 16)
        color: "white"
        Column {
            id: column
            x: parent.pad; y: parent.pad
            width: Scaler.w(360 * popup.unit)
            spacing: Scaler.h(popup.large ? 24 : 10)
            SizedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                style: popup.large ? ThemeTextBold.k46 : ThemeTextBold.k24
                value: Intl.texts.adminPassword
            }
            Rectangle {
                width: parent.width
                height: Scaler.h(popup.large ? 100 : 50)
                radius: Scaler.r(8)
                color: "#F1F1F1"
                Text {
                    objectName: "pinEntry"
                    anchors.fill: parent
                    anchors.leftMargin: Scaler.w(16); anchors.rightMargin: Scaler.w(16)
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: "*".repeat(popup.entry.length)
                    font.family: ThemeTextBold.k26.family
                    font.weight: ThemeTextBold.k26.weight
                    font.pixelSize: Scaler.sp(popup.large ? 46 : 26)
                    color: ThemeColor.darkText
                }
            }
            SizedText {
                objectName: "pinMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                style: popup.large ? ThemeTextMedium.k26 : ThemeTextMedium.k14
                color: ThemeColor.accent
                value: popup.lockSeconds > 0 ? (Intl.texts, Intl.format("pinLocked", { count: popup.lockSeconds }))
                                             : Intl.texts.passwordIncorrect
            }
            Grid {
                id: keys
                opacity: popup.lockSeconds > 0 ? 0.4 : 1
                columns: 3
                spacing: Scaler.w(popup.large ? 14 : 8)
                readonly property real tileWidth: (parent.width - 2 * spacing) / 3
                Repeater {
                    model: popup.labels
                    Rectangle {
                        required property string modelData
                        objectName: "pinKey_" + modelData
                        width: keys.tileWidth
                        height: Scaler.h(popup.large ? 110 : 48)
                        radius: Scaler.r(8)
                        color: tap.pressed ? "#E0E0E0" : "#F6F6F6"
                        border.width: 1
                        border.color: ThemeColor.divider
                        SizedText {
                            anchors.centerIn: parent
                            value: modelData
                            style: modelData === Intl.texts.deleted
                                   ? (popup.large ? ThemeTextBold.k34 : ThemeTextBold.k18)
                                   : (popup.large ? ThemeTextBold.k50 : ThemeTextBold.k26)
                            color: ThemeColor.darkText
                        }
                        MouseArea { id: tap; anchors.fill: parent; onClicked: popup.handlebottom(modelData) }
                    }
                }
            }
            Row {
                width: parent.width
                spacing: Scaler.w(10)
                readonly property real third: (width - spacing) / 3
                PrimaryButton {
                    objectName: "pinCancel"
                    width: parent.third
                    height: Scaler.h(popup.large ? 120 : 53)
                    buttonType: ButtonType.Link
                    btnTextColor: "black"
                    btnTextStyle: popup.large ? ThemeTextBold.k42 : ThemeTextBold.k19
                    text: Intl.texts.cancellation
                    action: function() { popup.close() }
                }
                PrimaryButton {
                    objectName: "pinConfirm"
                    width: 2 * parent.third
                    height: Scaler.h(popup.large ? 120 : 53)
                    borderRadius: Scaler.r(8)
                    btnTextStyle: popup.large ? ThemeTextBold.k42 : ThemeTextBold.k19
                    text: Intl.texts.check
                    action: function() { popup.confirm() }
                }
            }
        }
    }
}
