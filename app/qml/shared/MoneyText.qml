// An amount of money, drawn whole in every language: it never elides or wraps. With a width
// of its own (set, or by anchors on both sides) it shrinks to fit that width, never under
// `minimumPixelSize` (at least the theme's smallest size); without one it is as wide as its
// text. Screens give it all the free room beside it (up to 9,999,900 in the longest currency
// form, "ウォン" or "韩元", must fit), so it shrinks only for what that room lacks.
import QtQuick
import Kiosk

SizedText {
    property real amount: 0
    // Tells the screen check (tools/kiosk-screenshot) this is an amount: nothing may cover it.
    readonly property bool money: true
    // Put before the amount ("+ " for an option's surcharge).
    property string prefix: ""
    value: (Intl.locale, prefix + App.priceText(amount))
    wrapMode: Text.NoWrap
    elide: Text.ElideNone
    fontSizeMode: Text.HorizontalFit
    minimumPixelSize: Scaler.sp(10)
    // A shrunk line stays in the middle of the box sized for the full size.
    verticalAlignment: Text.AlignVCenter
}
