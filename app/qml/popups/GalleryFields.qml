// Gallery: the three text fields plain, focused, disabled and failing validation.
import QtQuick
import Kiosk

GalleryFrame {
    id: gallery
    title: "Text fields"
    readonly property bool horizontal: App.isHorizontalLayout
    Component.onCompleted: Qt.callLater(() => { focused.children[0].forceActiveFocus(); failing.validate(); failingV.validate() })
    Flow {
        width: parent.width
        spacing: Scaler.h(horizontal ? 22 : 60)
        DefaultTextField { label: "ID"; width: Scaler.w(horizontal ? 300 : 480); height: Scaler.h(horizontal ? 44 : 100) }
        DefaultTextField { id: focused; label: "Password"; isPassword: true; text: "secret"; width: Scaler.w(horizontal ? 300 : 480); height: Scaler.h(horizontal ? 44 : 100) }
        DefaultTextField { label: "Read only"; disableAll: true; bgColor: "#F5F5F5"; text: "kiosk-01"; width: Scaler.w(horizontal ? 300 : 480); height: Scaler.h(horizontal ? 44 : 100) }
        DefaultTextField { id: failing; label: "Required"; isRequired: true; width: Scaler.w(horizontal ? 300 : 480); height: Scaler.h(horizontal ? 44 : 100) }
        Customtextfildwidget { label: "Store name"; text: "Pelmo Cafe"; width: Scaler.w(horizontal ? 300 : 480); height: Scaler.h(horizontal ? 44 : 100) }
        Customtextfildwidget { label: "Business no."; isDisabled: true; fillColor: "#F5F5F5"; text: "123-45-67890"; width: Scaler.w(horizontal ? 300 : 480); height: Scaler.h(horizontal ? 44 : 100) }
        Customk21vtextfildwidget { label: "Terminal"; text: "T-01"; width: Scaler.w(horizontal ? 300 : 480); height: Scaler.h(horizontal ? 100 : 110) }
        Customk21vtextfildwidget { label: "Disabled"; text: "T-02"; isDisabled: true; width: Scaler.w(horizontal ? 300 : 480); height: Scaler.h(horizontal ? 100 : 110) }
        Customk21vtextfildwidget { id: failingV; label: "Required"; hintstyle: ThemeTextMedium.k26; isRequired: true; width: Scaler.w(horizontal ? 300 : 480); height: Scaler.h(horizontal ? 100 : 110) }
    }
}
