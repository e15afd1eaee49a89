// The vertical first-run login page: id and password typed on the on-screen keyboard, and,
// when the server asks for pairing, the store and kiosk choices. It draws and changes the
// login controller's values only.
import QtQuick
import Kiosk
import "Lines.js" as Lines

Rectangle {
    id: page
    objectName: "Logink21vPage"
    color: "white"
    readonly property var login: App.login
    readonly property int selected: login ? login.openKeyboardIndex : -1
    property int pendingField: -1

    // The login form the controller validates with; each field shows its own message.
    QtObject {
        id: form
        function validate() {
            const idOk = idField.check(page.login.loginId.length === 0 ? Intl.texts.enterYourId : "")
            const passwordOk = passwordField.check(page.login.password.length < 4 ? Intl.texts.enterFourDigits : "")
            return idOk && passwordOk
        }
    }
    Component.onCompleted: {
        if (!login) return
        login.ensureKeyboards()
        login.formKey = form
    }
    Component.onDestruction: if (login && login.formKey === form) login.formKey = null

    // Switching fields passes through "none" so that the old keyboard ends and the new one
    // starts and builds its keys 250 ms later.
    function closeAndUpdateKeyBoard(field) {
        if (!login || login.openKeyboardIndex === field) return
        const other = field === 0 ? login.passwordKeyboardV : login.idKeyboardV
        if (other) other.dispose()
        login.openKeyboardIndex = -1
        pendingField = field
        switchDelay.active = false
        switchDelay.active = true
    }
    Loader {
        id: switchDelay
        active: false
        sourceComponent: OneShot {
            interval: 250
            Component.onCompleted: start()
            onFired: if (page.login && page.pendingField >= 0) page.login.openKeyboardIndex = page.pendingField
        }
    }

    component Label: SizedText {
        width: Scaler.w(700)
        anchors.horizontalCenter: parent.horizontalCenter
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        style: ThemeTextMedium.k33
        color: ThemeColor.darkText
    }
    component LoginField: Customk21vtextfildwidget {
        id: fieldView
        anchors.horizontalCenter: parent.horizontalCenter
        width: Scaler.w(700)
        height: Scaler.h(120)
        isRequired: true
        hintstyle: ThemeTextRegular.k40
        // The system keyboard never opens: the field only shows what the keyboard typed.
        Component.onCompleted: {
            for (let i = 0; i < fieldView.children.length; ++i) {
                if (fieldView.children[i].objectName === "field") fieldView.children[i].readOnly = true
            }
        }
        function check(message) {
            errorText = message
            return message === ""
        }
    }
    component Choice: DefaultDropdown {
        anchors.horizontalCenter: parent.horizontalCenter
        faceWidth: Scaler.w(700)
        faceHeight: Scaler.h(120)
        textStyle: ThemeTextRegular.k34
        hintStyle: ThemeTextRegular.k34
        dropdownMaxHeight: Scaler.h(500)
        showDropdownIcon: false
        rightIconSize: 50
    }
    component RedNote: SizedText {
        width: Scaler.w(700)
        anchors.horizontalCenter: parent.horizontalCenter
        style: ThemeTextMedium.k28
        color: "#D32F2F"
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Scaler.h(page.selected >= 0 ? 60 : 200)
        width: Scaler.w(820)
        spacing: Scaler.h(16)

        SizedText {
            anchors.horizontalCenter: parent.horizontalCenter
            value: Intl.texts.appName
            wrapMode: Text.NoWrap
            style: ThemeTextBold.k64
            color: ThemeColor.accent
        }
        SizedText {
            anchors.horizontalCenter: parent.horizontalCenter
            value: Intl.texts.appTitle
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            style: ThemeTextMedium.k43
            font.letterSpacing: Scaler.w(7)
            color: ThemeColor.accent
        }
        Item { width: 1; height: Scaler.h(20) }
        Label { value: Intl.texts.id }
        LoginField {
            id: idField
            objectName: "loginIdField"
            label: "ID"
            text: page.login ? page.login.loginId : ""
            onTap: function() { page.closeAndUpdateKeyBoard(0) }
        }
        Item { width: 1; height: Scaler.h(24) }
        Label { value: Intl.texts.adminPassword }
        LoginField {
            id: passwordField
            objectName: "loginPasswordField"
            label: "Password"
            isPassword: true
            text: page.login ? page.login.password : ""
            onTap: function() { page.closeAndUpdateKeyBoard(1) }
        }
        Item { width: 1; height: Scaler.h(24) }

        Label { visible: page.login && page.login.showStores; value: Intl.texts.selectStore }
        Choice {
            objectName: "storeChoice"
            visible: page.login && page.login.showStores
            readonly property var list: page.login ? page.login.stores : []
            items: list.map(store => Lines.text(store.storeName))
            value: page.login && page.login.selectedStore.storeName !== undefined ? Lines.text(page.login.selectedStore.storeName) : undefined
            hintText: Intl.texts.selectStore
            onChanged1Action: function(index) { page.login.onSelectedStore(list[index]) }
        }
        RedNote {
            objectName: "storeListEmpty"
            visible: page.login && page.login.showStores && page.login.stores.length === 0
            value: Intl.texts.storeListEmpty
        }
        Label { visible: page.login && page.login.showTerminals; value: Intl.texts.terminals }
        Choice {
            objectName: "terminalChoice"
            visible: page.login && page.login.showTerminals
            readonly property var list: page.login ? page.login.terminals : []
            items: list.map(terminal => Lines.text(terminal.terminalName))
            value: page.login && page.login.selectedTerminal.terminalName !== undefined ? Lines.text(page.login.selectedTerminal.terminalName) : undefined
            hintText: Intl.texts.selectTerminal
            onChanged1Action: function(index) { page.login.onSelectedTerminal(list[index]) }
        }
        RedNote {
            objectName: "terminalListEmpty"
            visible: page.login && page.login.showTerminals && page.login.terminals.length === 0
            value: Intl.texts.terminalListEmpty
        }
        Item { width: 1; height: Scaler.h(16) }
        PrimaryButton {
            objectName: "loginButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Scaler.w(700)
            height: Scaler.h(124)
            borderRadius: Scaler.r(20)
            action: function() { if (page.login) page.login.onLogin() }
            FitLabel { value: Intl.texts.login; color: "white" }
        }
        Item { width: 1; height: Scaler.h(24) }
        Loader {
            objectName: "loginKeyboard"
            anchors.horizontalCenter: parent.horizontalCenter
            active: page.selected === 0 || page.selected === 1
            sourceComponent: Customk21vKeyboard {
                model: page.selected === 0 ? page.login.idKeyboardV : page.login.passwordKeyboardV
                closeAction: function() { page.login.openKeyboardIndex = -1 }
                showShift: true
                elevationLevel: 0
                numbersOnly: false
            }
        }
    }
}
