// Checks one rendered screen: the picture is not blank (one colour); no visible text is cut
// off or runs out of its box, the window or the control it labels; no amount has anything
// drawn over its letters; and, when a smallest size is given, no text is drawn smaller
// (after shrinking to fit).
//
// Amounts are the texts with a `money` property that is true (every `MoneyText`). An item
// drawn after one (a balloon, a badge, another text) whose painted area meets its letters
// covers it; frames without a fill do not. Whatever lies behind a layer over the whole
// window (a popup's barrier, a page on top) is covered by design and not looked at.
//
// Elided text: a Text that elides reports it in `truncated`, and every truncated text is a
// fault (amounts, button labels, titles, messages), except text that shows the store's own
// data (item, category and option names, the store's and its cards' names), which a screen
// may cut to its room by design. Such a Text says so itself with a property of its own:
//
//     Text { property bool storeData: true; elide: Text.ElideRight; text: entry.name }
//
// The marker sits on the exception rather than on what must stay whole, so a new label that
// elides is caught until someone decides it shows store data; a text built from store data
// and an amount (an option with its price) is not store data, as its amount must stay whole.
#pragma once

#include <QImage>
#include <QQuickItem>
#include <QStringList>

namespace kiosk::screenshot {

// One line per fault; empty when the screen passes.
QStringList checkScreen(QQuickItem* root, const QImage& picture, qreal smallestPixelSize = 0);

}  // namespace kiosk::screenshot
