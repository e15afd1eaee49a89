// confirmLogoutPopup: deletes the terminal's login data after a confirmation.
import QtQuick
import Kiosk

AdminConfirmPopup {
    objectName: "AdminConfirmLogoutPopup"
    message: Intl.texts.logoutConfirmation
    confirmText: Intl.texts.yesProceed
    action: function() { AdminScreens.logOut() }
}
