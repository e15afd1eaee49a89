// Gallery: image placeholder, the store logo without an address, the product logo, and
// sliders with 0, 1 and 3 images.
import QtQuick
import Kiosk

GalleryFrame {
    id: gallery
    title: "Images and slider"
    readonly property bool horizontal: App.isHorizontalLayout
    function intro(count) {
        const map = { "kiosk.slideTime": "3" }
        for (let n = 1; n <= count; ++n) map["kiosk.imageUrl.intro" + n] = "http://127.0.0.1:9/slide" + n + ".png"  // loopback: nothing leaves the machine
        return map
    }
    Column {
        spacing: Scaler.h(horizontal ? 10 : 30)
        Row {
            spacing: Scaler.w(20)
            SimpleImage { imageKey: ""; width: Scaler.w(horizontal ? 120 : 240); height: Scaler.h(horizontal ? 90 : 180) }
            StoreLogoWidget {}
            ZuvraAppLogo {}
        }
        Row {
            spacing: Scaler.w(10)
            Repeater {
                model: [0, 1, 3]
                Item {
                    required property int modelData
                    width: Scaler.w(horizontal ? 300 : 330); height: Scaler.h(horizontal ? 300 : 330)
                    AdSliderWidget {
                        givenSettings: gallery.intro(parent.modelData)
                        scale: parent.width / width
                        transformOrigin: Item.TopLeft
                    }
                }
            }
        }
    }
}
