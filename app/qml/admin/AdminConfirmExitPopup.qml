// confirmExitPopup: ends the program after a confirmation.
import QtQuick
import Kiosk

AdminConfirmPopup {
    objectName: "AdminConfirmExitPopup"
    message: Intl.texts.exitProgramMessage
    confirmText: Intl.texts.exitProgram
    action: function() { AdminScreens.exitProgram() }
}
