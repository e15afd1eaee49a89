// The 10-inch points entry after an approval: a mobile number after the fixed "010" typed on
// a twelve-key pad, the privacy consent (ticked at the start) with its full text, cancel and
// confirm. Confirm is enabled only for a complete number with consent; it hands "010" and
// the eight digits on. The popup never closes itself: the cart does that.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    // The cart's callbacks ({run(value)}); plain functions are accepted as well.
    property var confirm: null
    property var skip: null
    property var confirmCallback: function(phone) { popup.callBack(popup.confirm, phone) }
    property var cancelCallback: function() { popup.callBack(popup.skip) }
    property bool agreed: true
    property string phoneDigits: ""
    property bool confirmDisabled: true
    readonly property var keypadKeys: ["1", "2", "3", "4", "5", "6", "7", "8", "9", Intl.texts.deleted, "0", "C"]
    property bool showTerms: false
    property bool answered: false
    dismissible: false

    function callBack(action, value) {
        if (!action) return
        if (typeof action === "function") action(value)
        else if (typeof action.run === "function") action.run(value)
    }
    function handlebottom(key) {
        if (phoneDigits.length === 9) return
        if (key === Intl.texts.deleted) {
            confirmDisabled = true
            if (phoneDigits.length > 0) phoneDigits = phoneDigits.slice(0, -1)
        } else if (key === "C") {
            confirmDisabled = true
            phoneDigits = ""
        } else {
            if (phoneDigits.length === 4) phoneDigits += "-"
            phoneDigits += key
            if (phoneDigits.length === 9 && agreed) confirmDisabled = false
            else if (phoneDigits.length < 9) confirmDisabled = true
        }
    }
    function setAgreed(value) {
        agreed = value
        confirmDisabled = !(phoneDigits.length === 9 && agreed)
    }
    function _onConfirm() {
        if (confirmDisabled || answered) return
        answered = true
        confirmCallback("010" + phoneDigits.replace(/-/g, ""))
    }
    function onCancel() {
        if (answered) return
        answered = true
        cancelCallback()
    }

    Rectangle {
        objectName: "pointBox"
        readonly property real pad: Scaler.w(24)
        width: Scaler.w(370) + 2 * pad
        height: popup.showTerms ? Scaler.h(560) : mainView.height + Scaler.h(40)
        radius: Scaler.r(20)
        color: "white"
        Column {
            id: mainView
            objectName: "pointMain"
            visible: !popup.showTerms
            x: parent.pad; y: Scaler.h(20)
            width: Scaler.w(370)
            spacing: Scaler.h(10)
            SizedText {
                objectName: "notificationQuestion"
                width: parent.width
                textFormat: Text.StyledText
                value: (Intl.texts, Intl.accented("receiveNotificationQuestion", "#E95B1A"))
                style: ThemeTextBold.k20
                color: "black"
            }
            SizedText { width: parent.width; value: Intl.texts.enterPhoneNum; style: ThemeTextMedium.k16; color: ThemeColor.grey70 }
            Row {
                spacing: Scaler.w(8)
                Rectangle {
                    width: Scaler.w(90); height: Scaler.h(48); radius: Scaler.r(8); color: "#F0F0F0"
                    SizedText { anchors.centerIn: parent; value: "010"; style: ThemeTextBold.k22; color: "black" }
                }
                Rectangle {
                    width: Scaler.w(370 - 90 - 8); height: Scaler.h(48); radius: Scaler.r(8); color: "#F0F0F0"
                    SizedText {
                        objectName: "phoneDigits"
                        anchors.verticalCenter: parent.verticalCenter
                        x: Scaler.w(16)
                        width: parent.width - Scaler.w(32)
                        value: popup.phoneDigits
                        style: ThemeTextBold.k22
                        color: "black"
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                    }
                }
            }
            Grid {
                objectName: "keypad"
                columns: 3
                spacing: Scaler.w(6)
                Repeater {
                    model: popup.keypadKeys
                    Rectangle {
                        required property string modelData
                        objectName: "pad_" + modelData
                        width: (Scaler.w(370) - 2 * Scaler.w(6)) / 3
                        height: Scaler.h(52)
                        radius: Scaler.r(10)
                        color: "#F6F6F6"
                        SizedText {
                            anchors.centerIn: parent
                            value: parent.modelData
                            style: parent.modelData === Intl.texts.deleted ? ThemeTextMedium.k16 : ThemeTextBold.k24
                            color: "black"
                            wrapMode: Text.NoWrap
                        }
                        MouseArea { anchors.fill: parent; onClicked: popup.handlebottom(parent.modelData) }
                    }
                }
            }
            Item {
                width: parent.width
                height: Scaler.h(32)
                DefaultCheckbox {
                    id: consent
                    objectName: "consentBox"
                    anchors.verticalCenter: parent.verticalCenter
                    value: popup.agreed
                    onChangedAction: function(next) { popup.setAgreed(next) }
                }
                SizedText {
                    anchors.left: consent.right
                    anchors.leftMargin: Scaler.w(8)
                    anchors.right: fullView.left
                    anchors.rightMargin: Scaler.w(6)
                    anchors.verticalCenter: parent.verticalCenter
                    value: Intl.texts.agreePrivacyPolicy
                    style: ThemeTextMedium.k14
                    color: "black"
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                SizedText {
                    id: fullView
                    objectName: "fullView"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    value: Intl.texts.fullView
                    style: ThemeTextMedium.k14
                    font.underline: true
                    color: ThemeColor.accent
                    wrapMode: Text.NoWrap
                    MouseArea { anchors.fill: parent; onClicked: popup.showTerms = true }
                }
            }
            Row {
                spacing: Scaler.w(10)
                PrimaryButton {
                    objectName: "pointCancel"
                    width: Scaler.w(120); height: Scaler.h(54)
                    borderRadius: Scaler.r(10)
                    btnColor: "white"
                    btnTextColor: "black"
                    text: Intl.texts.cancellation
                    action: function() { popup.onCancel() }
                    Rectangle { anchors.fill: parent; radius: parent.borderRadius; color: "transparent"; border.color: "#D6D6D6" }
                }
                PrimaryButton {
                    objectName: "pointConfirm"
                    width: Scaler.w(370 - 120 - 10); height: Scaler.h(54)
                    borderRadius: Scaler.r(10)
                    buttonType: popup.confirmDisabled ? ButtonType.Kind.Disabled : ButtonType.Kind.Main
                    btnColor: popup.confirmDisabled ? "#C4C4C4" : ThemeColor.accent
                    text: Intl.texts.getNotification
                    action: function() { popup._onConfirm() }
                }
            }
        }
        // The terms view: back, the title, the policy text, and resume.
        Item {
            objectName: "pointTerms"
            visible: popup.showTerms
            x: parent.pad; y: Scaler.h(20)
            width: Scaler.w(370)
            height: parent.height - Scaler.h(40)
            Row {
                id: termsHead
                spacing: Scaler.w(6)
                Image {
                    objectName: "termsBack"
                    width: Scaler.small(32); height: width
                    source: "qrc:/qt/qml/Kiosk/assets/images/back_dark.svg"
                    sourceSize.width: width
                    MouseArea { anchors.fill: parent; onClicked: popup.showTerms = false }
                }
                SizedText { anchors.verticalCenter: parent.verticalCenter; width: Scaler.w(330); value: Intl.texts.useOfPersonalInfo; style: ThemeTextBold.k20; color: "black" }
            }
            Rectangle {
                anchors.top: termsHead.bottom
                anchors.topMargin: Scaler.h(10)
                anchors.bottom: resume.top
                anchors.bottomMargin: Scaler.h(10)
                width: parent.width
                radius: Scaler.r(8)
                color: "#F4F4F4"
                Flickable {
                    anchors.fill: parent
                    anchors.margins: Scaler.w(12)
                    contentHeight: policy.height
                    clip: true
                    SizedText {
                        id: policy
                        objectName: "policyText"
                        width: parent.width
                        value: Intl.texts.pointTermsSummary
                        style: ThemeTextRegular.k16
                        color: ThemeColor.darkText
                    }
                }
            }
            PrimaryButton {
                id: resume
                objectName: "termsResume"
                anchors.bottom: parent.bottom
                width: parent.width
                height: Scaler.h(54)
                borderRadius: Scaler.r(10)
                text: Intl.texts.resume
                action: function() { popup.showTerms = false }
            }
        }
    }
}
