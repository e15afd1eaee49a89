// The vertical points question after an approved payment: the customer types the eight
// digits after "010" on the keypad and agrees to the privacy terms, or skips. The popup only
// reports the choice, once (`confirm` with the 11-digit number, `skip`: objects with
// `run(value)` or plain functions); its opener closes it. A touch outside does not close it.
import QtQuick
import Kiosk

PopupFrame {
    id: popup
    dismissible: false
    property var confirm: null
    property var skip: null
    signal saved(string phone)
    signal skipped()

    property bool consent: true
    property string phoneDigits: ""
    property bool saveDisabled: true
    property bool termsShown: false
    property bool reported: false
    readonly property var keys: ["1", "2", "3", "4", "5", "6", "7", "8", "9", Intl.texts.deleted, "0", "C"]

    function handlebottom(key) {
        const digit = key.length === 1 && key >= "0" && key <= "9"
        if (digit && phoneDigits.length >= 9) return
        if (key === Intl.texts.deleted) {
            saveDisabled = true
            if (phoneDigits.length > 0) phoneDigits = phoneDigits.slice(0, -1)
        } else if (key === "C") {
            saveDisabled = true
            phoneDigits = ""
        } else if (digit) {
            if (phoneDigits.length === 4) phoneDigits += "-"
            phoneDigits += key
            saveDisabled = phoneDigits.length === 9 ? !consent : true
        }
    }
    function setConsent(next) {
        consent = next
        saveDisabled = !(phoneDigits.length === 9 && consent)
    }
    // One report per popup: a second tap while the opener works on the first does nothing.
    function _onConfirm() {
        if (saveDisabled || reported) return
        reported = true
        const phone = "010" + phoneDigits.replace("-", "")
        report(confirm, phone)
        saved(phone)
    }
    function report(action, value) {
        if (typeof action === "function") action(value)
        else if (action && typeof action.run === "function") action.run(value)
    }
    function nextTime() {
        if (reported) return
        reported = true
        report(skip, undefined)
        skipped()
    }

    readonly property string termsText: Intl.texts.pointTerms

    Rectangle {
        objectName: "pointBox"
        width: Scaler.w(900)
        height: Scaler.h(1500)
        radius: Scaler.r(50)
        color: "white"

        // Entry view.
        Column {
            objectName: "pointEntry"
            visible: !popup.termsShown
            anchors.fill: parent
            anchors.margins: Scaler.w(60)
            spacing: Scaler.h(30)
            SizedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.StyledText
                maximumLineCount: 3
                elide: Text.ElideRight
                value: (Intl.texts, Intl.accented("earnAndNotifyQuestion", "#E95B1A"))
                style: ThemeTextBold.k52
                color: "black"
            }
            SizedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: Intl.texts.enterPhoneNum
                style: ThemeTextMedium.k37
                color: ThemeColor.grey8B
            }
            Row {
                width: parent.width
                spacing: Scaler.w(16)
                Rectangle {
                    width: Scaler.w(200); height: Scaler.h(120)
                    radius: Scaler.r(20); color: "#F2F2F2"
                    SizedText { anchors.centerIn: parent; value: "010"; style: ThemeTextSemiBold.k57; color: "black" }
                }
                Rectangle {
                    width: parent.width - Scaler.w(216); height: Scaler.h(120)
                    radius: Scaler.r(20); color: "#F2F2F2"
                    SizedText {
                        objectName: "pointDigits"
                        anchors.fill: parent
                        anchors.leftMargin: Scaler.w(30)
                        anchors.rightMargin: Scaler.w(30)
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        value: popup.phoneDigits
                        style: ThemeTextSemiBold.k57
                        color: "black"
                    }
                }
            }
            Grid {
                columns: 3
                spacing: Scaler.w(12)
                anchors.horizontalCenter: parent.horizontalCenter
                Repeater {
                    model: popup.keys
                    Rectangle {
                        required property string modelData
                        required property int index
                        objectName: "pointKey:" + (index === 9 ? "deleted" : modelData)
                        width: Scaler.w(250); height: Scaler.h(120)
                        radius: Scaler.r(20)
                        color: keyArea.pressed ? "#FBD3BF" : "#FDEBE2"
                        SizedText {
                            anchors.centerIn: parent
                            value: parent.modelData
                            style: parent.index === 9 ? ThemeTextSemiBold.k40 : ThemeTextSemiBold.k57
                            color: "black"
                        }
                        MouseArea { id: keyArea; anchors.fill: parent; onClicked: popup.handlebottom(parent.modelData) }
                    }
                }
            }
            Item {
                width: parent.width
                height: Scaler.h(80)
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Scaler.w(20)
                    DefaultCheckbox {
                        objectName: "pointConsent"
                        anchors.verticalCenter: parent.verticalCenter
                        value: popup.consent
                        onToggled: function(next) { popup.setConsent(next) }
                    }
                    SizedText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Scaler.w(480)
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        value: Intl.texts.agreePrivacyPolicy
                        style: ThemeTextMedium.k33
                        color: "black"
                    }
                }
                SizedText {
                    objectName: "pointFullView"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Scaler.w(200)
                    horizontalAlignment: Text.AlignRight
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    value: Intl.texts.fullView
                    font.underline: true
                    style: ThemeTextMedium.k33
                    color: ThemeColor.accent
                    MouseArea { anchors.fill: parent; onClicked: popup.termsShown = true }
                }
            }
            Row {
                width: parent.width
                spacing: Scaler.w(16)
                PrimaryButton {
                    objectName: "pointNextTime"
                    width: Scaler.w(250); height: Scaler.h(124)
                    text: Intl.texts.nextTime
                    btnColor: "white"
                    btnTextColor: "black"
                    btnTextStyle: ThemeTextBold.k46
                    borderRadius: Scaler.r(20)
                    action: function() { popup.nextTime() }
                    Rectangle { anchors.fill: parent; color: "transparent"; radius: Scaler.r(20); border.width: 2; border.color: ThemeColor.divider }
                }
                PrimaryButton {
                    objectName: "pointSave"
                    width: parent.width - Scaler.w(266); height: Scaler.h(124)
                    text: Intl.texts.earnGetNotification
                    buttonType: popup.saveDisabled ? ButtonType.Kind.Disabled : ButtonType.Kind.Main
                    btnColor: popup.saveDisabled ? ThemeColor.greyA7 : ThemeColor.accent
                    btnTextStyle: ThemeTextBold.k40
                    borderRadius: Scaler.r(20)
                    action: function() { popup._onConfirm() }
                }
            }
        }

        // Terms view.
        Column {
            objectName: "pointTerms"
            visible: popup.termsShown
            anchors.fill: parent
            anchors.margins: Scaler.w(60)
            spacing: Scaler.h(30)
            Row {
                spacing: Scaler.w(20)
                Item {
                    objectName: "pointTermsBack"
                    width: Scaler.small(70); height: width
                    VIcon { anchors.fill: parent; kind: "chevronLeft"; color: "black" }
                    MouseArea { anchors.fill: parent; onClicked: popup.termsShown = false }
                }
                SizedText {
                    anchors.verticalCenter: parent.verticalCenter
                    value: Intl.texts.useOfPersonalInfo
                    style: ThemeTextBold.k52
                    color: "black"
                }
            }
            Rectangle {
                width: parent.width
                height: parent.height - Scaler.h(70 + 124) - 2 * parent.spacing
                radius: Scaler.r(20)
                color: "#F2F2F2"
                clip: true
                Flickable {
                    anchors.fill: parent
                    anchors.margins: Scaler.w(40)
                    contentHeight: terms.height
                    clip: true
                    SizedText {
                        id: terms
                        width: parent.width
                        value: popup.termsText
                        style: ThemeTextRegular.k34
                        lineHeight: 1.4
                        color: ThemeColor.darkText
                    }
                }
            }
            PrimaryButton {
                objectName: "pointTermsResume"
                width: parent.width; height: Scaler.h(124)
                text: Intl.texts.resume
                btnTextStyle: ThemeTextBold.k46
                borderRadius: Scaler.r(20)
                action: function() { popup.termsShown = false }
            }
        }
    }
}
