// Gallery: basket rows (popular, with options and their balloon open, plain) and menu
// cards with and without the sold-out cover.
import QtQuick
import Kiosk

GalleryFrame {
    id: gallery
    title: "Basket rows and cards"
    readonly property bool horizontal: App.isHorizontalLayout
    Row {
        spacing: Scaler.w(30)
        Column {
            spacing: Scaler.h(horizontal ? 8 : 20)
            width: Scaler.w(horizontal ? 318 : 480)
            OrderItemWidget {
                width: parent.width
                line: ({ item: { name: "아메리카노", price: 4500, isPopular: true }, quantity: 2, optionPrice: 0, options: [] })
            }
            OrderItemWidget {
                id: withOptions
                width: parent.width
                line: ({ item: { name: "카페라떼", price: 5000, isPopular: false }, quantity: 1, optionPrice: 1000,
                         options: [{ name: "샷 추가", price: 500 }, { name: "바닐라 시럽", price: 500 }] })
                Component.onCompleted: onOptionTooltipTap()
            }
            OrderItemWidget {
                width: parent.width
                line: ({ item: { name: "Blueberry cheesecake with extra cream", price: 6800, isPopular: false }, quantity: 12, optionPrice: 0, options: [] })
            }
        }
        Row {
            spacing: Scaler.w(16)
            Repeater {
                model: [false, true]
                MenuItemWrapper {
                    required property bool modelData
                    isSoldOut: modelData
                    Rectangle {
                        width: Scaler.w(gallery.horizontal ? 160 : 240)
                        height: Scaler.h(gallery.horizontal ? 230 : 380)
                        radius: Scaler.r(10)
                        color: "white"
                        border.color: "#D6D6D6"
                        SimpleImage { width: parent.width; height: Scaler.h(gallery.horizontal ? 168 : 265) }
                        SizedText {
                            y: Scaler.h(gallery.horizontal ? 176 : 280); x: Scaler.w(8)
                            value: "치즈케이크"
                            style: gallery.horizontal ? ThemeTextSemiBold.k18 : ThemeTextSemiBold.k36
                        }
                    }
                }
            }
        }
    }
}
