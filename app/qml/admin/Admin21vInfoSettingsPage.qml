// The vertical store-information tab: the store's data read-only, the note and the save
// button. It has no switches; a save writes both flags as loaded.
import QtQuick
import Kiosk

Item {
    id: tab
    objectName: "Admin21vInfoSettingsPage"
    readonly property real side: (width - Scaler.w(985)) / 2

    Column {
        x: tab.side
        y: Scaler.h(40)
        width: Scaler.w(985)
        spacing: Scaler.h(30)
        Row {
            spacing: Scaler.w(37)
            AdminField { objectName: "storeName"; large: true; label: Intl.texts.storeName; value: AdminScreens.storeName }
            AdminField { objectName: "representative"; large: true; label: Intl.texts.representative; value: AdminScreens.ceoName }
        }
        AdminField { objectName: "address"; large: true; fieldWidth: Scaler.w(985); label: Intl.texts.address; value: AdminScreens.primaryAddress }
        AdminField { objectName: "detailedAddress"; large: true; fieldWidth: Scaler.w(985); label: Intl.texts.detailedAddress; value: AdminScreens.detailAddress }
        Row {
            spacing: Scaler.w(37)
            AdminField { objectName: "businessLicenseNumber"; large: true; label: Intl.texts.businessLicenseNumber; value: AdminScreens.businessNumber }
            AdminField { objectName: "phoneNumber"; large: true; label: Intl.texts.phoneNumber; value: AdminScreens.telNumber }
        }
    }
    Column {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Scaler.h(40)
        x: tab.side
        width: Scaler.w(985)
        spacing: Scaler.h(30)
        SizedText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            style: ThemeTextMedium.k32
            color: ThemeColor.accent
            value: Intl.texts.modifiedOnWebsite
        }
        PrimaryButton {
            objectName: "infoSave"
            width: parent.width
            height: Scaler.h(140)
            borderRadius: Scaler.r(20)
            btnTextStyle: ThemeTextBold.k46
            isLoading: AdminScreens.isSaving
            text: Intl.texts.storage
            action: function() { AdminScreens.save() }
        }
    }
}
