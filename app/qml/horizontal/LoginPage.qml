// The 10-inch first-run login: id and password typed on the on-screen keyboard of the field
// last tapped; the login button shows while no keyboard does. The two field rules run only
// when login is pressed; nothing is sent while one fails.
import QtQuick
import Kiosk

Item {
    id: page
    objectName: "LoginPage"
    readonly property var login: App.login
    readonly property int selected: login ? login.openKeyboardIndex : -1
    width: Scaler.w(1024)
    height: Scaler.h(600)

    // The login form the controller validates before it sends anything.
    QtObject {
        id: form
        objectName: "loginForm"
        property string idError: ""
        property string passwordError: ""
        function validate() {
            const id = page.login ? page.login.loginId : ""
            const password = page.login ? page.login.password : ""
            idError = id === "" ? Intl.texts.enterYourId : ""
            passwordError = password.length < 4 ? Intl.texts.enterFourDigits : ""
            return idError === "" && passwordError === ""
        }
    }
    Component.onCompleted: {
        if (!login) return
        login.ensureKeyboards()  // made under the other layout, the pair for this one is missing
        login.formKey = form
    }

    Component { id: waitMaker; OneShot { interval: 50 } }
    // A tapped field (also the selected one): any keyboard goes, that field's comes 50 ms later.
    function closeAndUpdateKeyBoard(field) {
        if (!login) return
        const other = field === 0 ? login.passwordKeyboardH : login.idKeyboardH
        if (other) other.dispose()
        login.openKeyboardIndex = -1
        const wait = waitMaker.createObject(page)
        wait.fired.connect(function() {
            if (page.login) page.login.openKeyboardIndex = field
            wait.destroy()
        })
        wait.start()
    }
    function closeKeyboard() { if (login) login.openKeyboardIndex = -1 }

    Horizontal10InchLayout {
        center: Component {
            Rectangle {
                width: Scaler.w(1024)
                height: Scaler.h(600)
                color: "white"
                Column {
                    id: column
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.max(Scaler.h(16), (parent.height - height) / 2)
                    spacing: Scaler.h(4)
                    SizedText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        value: Intl.texts.appName
                        style: ThemeTextBold.k40
                        font.letterSpacing: 1
                        color: ThemeColor.accent
                    }
                    SizedText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        value: Intl.texts.appTitle
                        style: ThemeTextMedium.k19
                        font.letterSpacing: 1
                        color: ThemeColor.accent
                    }
                    Item { width: 1; height: Scaler.h(10) }
                    Column {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Scaler.w(348)
                        spacing: Scaler.h(4)
                        SizedText { value: Intl.texts.id; style: ThemeTextBold.k16; color: "black" }
                        DefaultTextField {
                            objectName: "idField"
                            width: Scaler.w(348); height: Scaler.h(54)
                            label: Intl.texts.ceoSiteId
                            bgColor: "white"
                            disableAll: true
                            isRequired: true
                            text: page.login ? page.login.loginId : ""
                            errorText: form.idError
                            onTap: function() { page.closeAndUpdateKeyBoard(0) }
                        }
                        Item { width: 1; height: Scaler.h(14) }
                        SizedText { value: Intl.texts.adminPassword; style: ThemeTextBold.k16; color: "black" }
                        DefaultTextField {
                            objectName: "passwordField"
                            width: Scaler.w(348); height: Scaler.h(54)
                            bgColor: "white"
                            disableAll: true
                            isRequired: true
                            isPassword: true
                            text: page.login ? page.login.password : ""
                            errorText: form.passwordError
                            onTap: function() { page.closeAndUpdateKeyBoard(1) }
                        }
                        Item { width: 1; height: Scaler.h(18) }
                    }
                    PrimaryButton {
                        objectName: "loginButton"
                        visible: page.selected === -1
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Scaler.w(348); height: Scaler.h(60)
                        borderRadius: Scaler.r(8)
                        text: Intl.texts.login
                        action: function() { if (page.login) page.login.onLogin() }
                    }
                    Loader {
                        objectName: "idKeyboard"
                        active: page.selected === 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        sourceComponent: CustomKeyboard { objectName: "idKeyboardView"; controller: page.login.idKeyboardH; onClose: page.closeKeyboard }
                    }
                    Loader {
                        objectName: "passwordKeyboard"
                        active: page.selected === 1
                        anchors.horizontalCenter: parent.horizontalCenter
                        sourceComponent: CustomKeyboard { objectName: "passwordKeyboardView"; controller: page.login.passwordKeyboardH; onClose: page.closeKeyboard }
                    }
                }
            }
        }
    }
}
