// The cart controllers on the app fixture: a menu in the store, basket lines built from
// menu entries and options, and a short text of the basket for table tests.
#pragma once

#include <QObject>
#include <QStringList>

#include "controllers/AdminController.h"
#include "controllers/CartController.h"
#include "controllers/SoundController.h"
#include "controllers/TimerController.h"
#include "platform/PlatformInfo.h"
#include "testing/AppFixture.h"
#include "testing/TestPeers.h"

namespace kiosk::testing {

inline pelmo::Json optionEntry(const char* itemId, const char* group, double price) {
  return {{"itemId", itemId},          {"groupId", "OG"},        {"name", std::string("opt ") + itemId},
          {"price", price},            {"barcode", ""},          {"imageUri", ""},
          {"taxApplied", "Y"},         {"hasItemOptions", false}, {"isRecommended", false},
          {"optionGroupId", group},    {"optionEntityId", std::string("e-") + itemId}};
}

inline pelmo::Json optionGroup(const char* id, bool required, int selectionCount) {
  return {{"optionGroupId", id},
          {"optionGroupName", std::string("group ") + id},
          {"requiredYn", required},
          {"selectionCount", selectionCount}};
}

// An option balloon as the vertical basket panel registers it.
class Balloon : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool opened MEMBER opened)
 public:
  bool opened = true;
  int closes = 0;
  Q_INVOKABLE void close() {
    opened = false;
    ++closes;
  }
};

class CartFixture {
 public:
  CartFixture() {
    Container::global().put<AdminController>(std::make_shared<AdminController>());
    Container::global().put<SoundController>(
        std::make_shared<SoundController>(player, AdminController::to()));
  }
  // Lets every waiting coroutine end before the app goes: held answers are delivered, a
  // running countdown and an after-payment wait stop, so nothing stays suspended on the
  // manual clock. Released answers arrive through the event loop, and an approval among
  // them opens a new after-payment wait, so the waits are ended only once they have come.
  ~CartFixture() {
    app.engine.releaseAnswers();
    app.settle();
    if (TimerController* timer = TimerController::made()) timer->cancelTimer();
    if (Container::global().isMade<CartController>()) CartController::to().endAfterPayment();
    app.settle();
    AppLayout::setHorizontalLayout(true);
  }

  // Puts the categories and the current menu list in the store.
  void setMenu(QList<ItemMd> items, QList<CategoryMd> categories = {}) {
    UpdateMenuStateAction update;
    update.items = std::move(items);
    if (!categories.isEmpty()) update.categories = std::move(categories);
    Action action = std::move(update);
    app.drive(app.store->dispatch(std::move(action)));
  }

  static ItemMd entry(const char* itemId, double price, bool soldOut = false) {
    return ItemMd::fromJson(menuEntry(itemId, "G1", price, soldOut));
  }
  // A fresh line of the entry with the options (each "o<id>" priced as given).
  static ItemMd line(const char* itemId, double price, const std::vector<std::pair<const char*, double>>& options = {},
                     double qty = 1) {
    ItemMd made = entry(itemId, price).copy();
    made.incrementQty(qty, true);
    if (qty != 1) made.incrementQty(qty - 1);
    for (const auto& [id, optionPrice] : options) made.addOption(ItemOptionMd::fromJson(optionEntry(id, "OG", optionPrice)));
    return made;
  }

  // "latte×2[A,B] | tea×1[]"
  QString describe() const {
    QStringList rows;
    for (const ItemMd& each : CartController::to().basket()) {
      QStringList ids;
      for (const ItemOptionMd& option : each.selectedOptions) ids << option.itemId;
      rows << QStringLiteral("%1×%2[%3]").arg(each.item.itemId).arg(each.qty).arg(ids.join(','));
    }
    return rows.join(QStringLiteral(" | "));
  }

  AppFixture app;
  std::shared_ptr<RecordingAudioPlayer> player = std::make_shared<RecordingAudioPlayer>();
};

}  // namespace kiosk::testing
