// The 10-inch points notice: fixed example figures whatever was entered; its button closes
// it and opens the receipt choice.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    property bool done: false
    dismissible: false
    function next() {
        if (done) return
        done = true
        const router = App.router
        popup.close()
        router.openPopup("PopUpOrderReceipt", {}, false)
    }
    Rectangle {
        objectName: "noticeBox"
        width: Scaler.w(420)
        height: column.height + Scaler.h(48)
        radius: Scaler.r(20)
        color: "white"
        Column {
            id: column
            x: Scaler.w(24); y: Scaler.h(24)
            width: parent.width - Scaler.w(48)
            spacing: Scaler.h(14)
            Flow {
                width: parent.width
                spacing: Scaler.w(6)
                SizedText { value: Intl.texts.appName; style: ThemeTextBold.k22; color: "black"; wrapMode: Text.NoWrap }
                SizedText { objectName: "noticeEarned"; value: "100M"; style: ThemeTextBold.k22; color: ThemeColor.accent; wrapMode: Text.NoWrap }
                SizedText { value: Intl.texts.collect; style: ThemeTextBold.k22; color: "black"; wrapMode: Text.NoWrap }
            }
            Rectangle {
                width: parent.width
                height: upper.height + lower.height
                radius: Scaler.r(12)
                color: ThemeColor.accent
                clip: true
                Column {
                    id: upper
                    width: parent.width
                    padding: Scaler.w(18)
                    spacing: Scaler.h(8)
                    SizedText { value: Intl.texts.appName; style: ThemeTextBold.k18; color: "white" }
                    Item {
                        width: parent.width - 2 * parent.padding
                        height: Scaler.h(40)
                        SizedText { objectName: "noticeMember"; anchors.verticalCenter: parent.verticalCenter; value: (Intl.texts, Intl.member(6625)); style: ThemeTextMedium.k18; color: "white"; wrapMode: Text.NoWrap }
                        SizedText { objectName: "noticeBalance"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; value: "12,600M"; style: ThemeTextBold.k30; color: "white"; wrapMode: Text.NoWrap }
                    }
                }
                Rectangle {
                    id: lower
                    anchors.top: upper.bottom
                    width: parent.width
                    height: rows.height + Scaler.h(28)
                    color: "#C94A10"
                    Column {
                        id: rows
                        x: Scaler.w(18); y: Scaler.h(14)
                        width: parent.width - Scaler.w(36)
                        spacing: Scaler.h(6)
                        Item {
                            width: parent.width; height: Scaler.h(24)
                            SizedText { anchors.verticalCenter: parent.verticalCenter; value: Intl.texts.existingPoint; style: ThemeTextMedium.k16; color: "white"; wrapMode: Text.NoWrap }
                            SizedText { objectName: "noticeExisting"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; value: "12,000M"; style: ThemeTextMedium.k16; color: "white"; wrapMode: Text.NoWrap }
                        }
                        Item {
                            width: parent.width; height: Scaler.h(24)
                            SizedText { anchors.verticalCenter: parent.verticalCenter; value: Intl.texts.accrualPoints; style: ThemeTextMedium.k16; color: "white"; wrapMode: Text.NoWrap }
                            SizedText { objectName: "noticeAccrued"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; value: "+600M"; style: ThemeTextMedium.k16; color: "white"; wrapMode: Text.NoWrap }
                        }
                    }
                }
            }
            PrimaryButton {
                objectName: "noticeCheck"
                width: parent.width
                height: Scaler.h(54)
                borderRadius: Scaler.r(10)
                buttonType: ButtonType.Kind.Ghost
                hasBorderColor: true
                borderColor: "#A7A7A7"
                text: Intl.texts.check
                action: function() { popup.next() }
            }
        }
    }
}
