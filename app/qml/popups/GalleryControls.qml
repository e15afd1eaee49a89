// Gallery: checkbox, radio and switch off and on; dropdowns with a value, a hint, an unknown
// value, disabled; optionally the menu open.
import QtQuick
import Kiosk

GalleryFrame {
    id: gallery
    title: "Controls"
    property bool openMenu: false
    onOpenMenuChanged: if (openMenu) Qt.callLater(first.open)
    readonly property bool horizontal: App.isHorizontalLayout
    Column {
        spacing: Scaler.h(horizontal ? 14 : 40)
        Row {
            spacing: Scaler.w(24)
            DefaultCheckbox { value: false }
            DefaultCheckbox { value: true }
            DefaultRadio { value: false }
            DefaultRadio { value: true }
            DefaultSwitch { value: false }
            DefaultSwitch { value: true }
        }
        Row {
            spacing: Scaler.w(24)
            DefaultDropdown {
                id: first
                faceWidth: Scaler.w(horizontal ? 220 : 420); faceHeight: Scaler.h(horizontal ? 44 : 100)
                items: ["Card", "Cash", "Kakao Pay"]
                value: "Card"
                textStyle: horizontal ? ThemeTextRegular.k20 : ThemeTextRegular.k38
                onChangedAction: function(text) {}
            }
            DefaultDropdown {
                faceWidth: Scaler.w(horizontal ? 220 : 420); faceHeight: Scaler.h(horizontal ? 44 : 100)
                items: ["9600", "19200", "115200"]
                hintStyle: horizontal ? ThemeTextRegular.k20 : ThemeTextRegular.k38
                onChanged1Action: function(index) {}
            }
        }
        Row {
            spacing: Scaler.w(24)
            DefaultDropdown {
                faceWidth: Scaler.w(horizontal ? 220 : 420); faceHeight: Scaler.h(horizontal ? 44 : 100)
                items: ["COM1", "COM2"]
                value: "COM9"
                textStyle: horizontal ? ThemeTextRegular.k20 : ThemeTextRegular.k38
                onChangedAction: function(text) {}
            }
            DefaultDropdown {
                faceWidth: Scaler.w(horizontal ? 220 : 420); faceHeight: Scaler.h(horizontal ? 44 : 100)
                items: []
                hintStyle: horizontal ? ThemeTextRegular.k20 : ThemeTextRegular.k38
                hintText: "—"
            }
        }
    }
}
