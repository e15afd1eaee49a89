// The customer's order: the selected menu category, the basket lines, the take-out choice,
// the vertical layout's basket panel, and the card payment (`pay`).
//
// One instance for the life of the program, made on first use (`to`). Reaches the store,
// the engine, the router, the timers and the other controllers through the global
// container. Qt thread only.
//
// Basket rules:
// - `addItemToBasket`: an item whose first entry in the current menu list (the store's
//   menu items) is sold out is refused; an item missing from that list passes. With a row
//   index the line at that row is raised (from the views: the line of the row's "lineId"); with `isNew` a line of the same item whose chosen
//   options are the same (any order) is raised, else the item becomes a new line.
// - `decrementItemFromBasket`: by index (from the views: by the row's "lineId"); -1 (or out of range) changes nothing; at
//   quantity 1 the row is removed.
// - The vertical basket panel follows the basket list (lines added or removed, basket
//   cleared; not quantity changes): open when it holds lines, closed when it is emptied.
//   The horizontal layout never touches it.
//
// Pay flow (`pay`), one payment at a time: `isPaying` holds from the start to the end and
// further calls are ignored; the idle countdown is stopped while it runs.
//
//   1. idle → saving          `pay`: loading popup, "order.saveOrder" with the cart lines in
//                             basket order, loading popup closed (`_saveOrder`).
//   2. saving → stopped       `_saveOrder` failed, or its answer lacks a text "orderId" or a
//                             numeric "balance", or the balance (whole won) differs from the
//                             basket total: no "PAY" subscription, no approval, basket kept
//                             (`_stop`).
//   3. saving → approving     `_approve`: "PAY" subscribed (`_onPayEvent`), then
//                             `ApprovePaymentAction` with the order id and the balance.
//   4. approving → pending    `_onPayEvent` "showPage": status "pending", insert-card prompt
//                             started (not waited for: sound never holds the payment),
//                             1 s later "tender.processPayment" with the event's "amount",
//                             "price", "taxExempt", "tax", "cancel" (absent stays absent).
//                             Again on every further "showPage"; other events change nothing.
//   5. pending|approving → approved  `_approved`: the popup on top when the payment started
//                             (the order popup) closed by its handle, basket cleared,
//                             "receiptNo" and "salesId" kept, the after-payment dialog opened
//                             (`_openAfterPayment`); the countdown stays stopped until the
//                             customer leaves the cart (`onPop`), touches or not.
//   6. pending|approving → failed    `_failed`: status "fail", basket kept.
//   7. stopped|approved|failed → idle  `_finish`: `isPaying` cleared; after stopped or failed
//                             the countdown runs again from the full return time.
//
// After-payment dialog, by `AdminController::isPointOn` and the layout (all not dismissible):
// points on: "PopUpOrderPoint" (horizontal) / "PopUpk21vOrderPointNotice" (vertical) with
// the props "confirm" and "skip", each a `PopupAction` (`run(phone)` / `run()`); points off:
// "PopUpOrderReceipt" / "PopUpk21vOrderReceipt". Each path sends "tender.setPaymentUserInfo"
// {"isPacking", "salesId", "userPhoneNo" (absent when none)}; confirming waits for it,
// skipping does not. Confirm/skip close the points popup and open "PopUpOrderNotice"
// (horizontal), "PopUpChecked" (vertical confirm) or "PopUpk21vOrderReceipt" (vertical
// skip); only the vertical path keeps the phone in `phoneNum`.
//
// A customer who walks away: after "kiosk.returnPopupTime" seconds (default 20) without a
// touch (`noteTouch`; a new dialog on screen counts as one) and before a receipt was chosen,
// the dialog ends as if skipped
// (`_afterPaymentTimedOut`): the user info without a phone unless sent already, the ticket
// printed as the layout's ticket button prints it, and home.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "models/BasketModel.h"
#include "nav/PopupAction.h"
#include "store/Models.h"

namespace kiosk {

class AppRouter;

class CartController : public QObject {
  Q_OBJECT
  // The basket lines as maps: the menu entry's keys plus "lineId" (stable per line),
  // "qty", "totalOptionsPrice", "totalPrice", "selectedOptions", "selectedOptionCategories".
  Q_PROPERTY(QVariantList basket READ basketList NOTIFY changed)
  // The same lines as a list model changed row by row, for lists a person scrolls and taps.
  Q_PROPERTY(kiosk::BasketModel* basketModel READ basketModel CONSTANT)
  Q_PROPERTY(int basketCount READ basketCount NOTIFY changed)
  Q_PROPERTY(int basketQuantity READ basketQuantity NOTIFY changed)
  Q_PROPERTY(double basketTotalPrice READ basketTotalPrice NOTIFY changed)
  // The store's category list and current menu list (entry maps), as the screens show them.
  Q_PROPERTY(QVariantList categories READ categoryList NOTIFY menuChanged)
  Q_PROPERTY(QVariantList menuItems READ menuItemList NOTIFY menuChanged)
  Q_PROPERTY(QVariantMap selectedCategory READ selectedCategoryMap NOTIFY changed)
  Q_PROPERTY(bool isTakeout READ isTakeout WRITE setIsTakeout NOTIFY changed)
  Q_PROPERTY(QString phoneNum READ phoneNumText NOTIFY changed)
  Q_PROPERTY(QString receiptNo READ receiptNo WRITE setReceiptNo NOTIFY changed)
  Q_PROPERTY(QString salesId READ salesId WRITE setSalesId NOTIFY changed)
  Q_PROPERTY(bool isPanelOpen READ isPanelOpen NOTIFY changed)
  Q_PROPERTY(bool isPaying READ isPaying NOTIFY changed)
  // The last status of the running or last payment: "", "pending" or "fail".
  Q_PROPERTY(QString payStatus READ payStatus NOTIFY changed)

 public:
  using StatusCallback = std::function<void(const QString& status)>;

  // Where a payment is (see the header comment).
  enum class PayState { Idle, Saving, Stopped, Approving, Pending, Approved, Failed };
  Q_ENUM(PayState)

  explicit CartController(QObject* parent = nullptr);
  ~CartController() override;
  static CartController& to();

  // --- menu side
  const CategoryMd& selectedCategory() const { return selectedCategory_; }
  // A category other than the selected one becomes selected and its items are loaded;
  // completes after the item load. The selected one again does nothing.
  QCoro::Task<> setCategory(CategoryMd category);
  Q_INVOKABLE void setCategory(const QVariantMap& category);
  // Selects without loading: for a category load that is followed by its own item load.
  void _selectQuietly(const CategoryMd& category);

  // --- basket
  const QList<ItemMd>& basket() const { return basket_; }
  void addItemToBasket(const ItemMd& item, double customQty = 1, std::optional<int> index = {},
                       bool isNew = false);
  // A row's "+": raises the row's line by one (sold-out guard first). The line map's
  // "lineId" names the line; the index counts only for a map without one.
  Q_INVOKABLE void addItemToBasket(const QVariant& line, int index);
  void decrementItemFromBasket(const ItemMd& item, int index);
  Q_INVOKABLE void decrementItemFromBasket(const QVariant& line, int index);
  // Removes the line itself (C++: the line equal to it; QML: the line of its "lineId").
  void removeProductFromBasket(const ItemMd& item);
  Q_INVOKABLE void removeProductFromBasket(const QVariant& line);
  Q_INVOKABLE void clearBasket();
  // Drops every line whose item's first entry in the current menu list is sold out;
  // lines whose item is not listed stay.
  Q_INVOKABLE void removeSoldOutItems();
  double basketTotalPrice() const;

  // --- order details
  bool isTakeout() const { return isTakeout_; }
  Q_INVOKABLE void setIsTakeout(bool takeout);
  const std::optional<QString>& phoneNum() const { return phoneNum_; }
  void setPhoneNum(std::optional<QString> phone);
  // An empty text clears the number.
  Q_INVOKABLE void setPhoneNum(const QString& phone);
  QString receiptNo() const { return receiptNo_; }
  void setReceiptNo(const QString& receiptNo);
  QString salesId() const { return salesId_; }
  void setSalesId(const QString& salesId);
  // The order-completed popups: the last sale's receipt number and id back to "".
  Q_INVOKABLE void clearSale();
  // Sends "tender.setPaymentUserInfo" for the last sale with `phoneNum` (the vertical
  // receipt popup does this when it opens).
  Q_INVOKABLE void sendPaymentUserInfo();

  // --- vertical basket panel
  bool isPanelOpen() const { return isPanelOpen_; }
  Q_INVOKABLE void openBottomPanel();
  Q_INVOKABLE void closeBottomPanel();

  // True from an approval until the customer leaves the cart: releases do not restart the
  // idle countdown meanwhile.
  bool isAfterPayment() const;
  // A pointer release anywhere: the after-payment wait starts again.
  void noteTouch();
  // The after-payment dialogs are over (the customer left the cart, or the app ends): the
  // countdown may run again and the wait stops within a second.
  void endAfterPayment();

  // The customer left the cart page: empty basket, first listed category, take-out on,
  // open registered option tooltip closed.
  Q_INVOKABLE void onPop();

  // --- payment
  bool isPaying() const { return isPaying_; }
  PayState payState() const { return payState_; }
  QString payStatus() const { return payStatus_; }
  // The whole payment; `context` null: the global navigation context. Completes when the
  // payment has ended (stopped, approved or failed). Ignored (completes at once) while one
  // runs.
  QCoro::Task<> pay(AppRouter* context, StatusCallback onStatus = {});
  // The pay buttons' call: the payment on the global context; each status is also
  // announced through `payStatusReported`.
  Q_INVOKABLE void pay();

  // --- option loads for the item-options popup (failures answer empty lists)
  QCoro::Task<QList<OptionCategory>> getItemOptionCatsAction(QString itemId);
  QCoro::Task<QList<ItemOptionMd>> getItemOptionList(QString optionGroupId);

  // The basket line map the screens see.
  QVariantMap lineMap(int row) const;

  QVariantList basketList() const;
  BasketModel* basketModel() const { return basketModel_; }
  int basketCount() const { return static_cast<int>(basket_.size()); }
  int basketQuantity() const;
  QVariantList categoryList() const;
  QVariantList menuItemList() const;
  QVariantMap selectedCategoryMap() const;
  QString phoneNumText() const { return phoneNum_.value_or(QString()); }

 signals:
  void changed();
  // The store's menu (categories or items) changed.
  void menuChanged();
  // Every status a payment reports, in order ("pending" after each "showPage", "fail").
  void payStatusReported(const QString& status);

 private:
  struct Payment;
  void basketListChanged();
  bool isSoldOut(const QString& itemId) const;
  int rowOfLineId(qint64 lineId) const;
  int rowOfLine(const QVariant& line, int index) const;
  void appendLine(const ItemMd& line);
  void removeRow(int row);
  void setPayState(PayState state);
  void reportStatus(const std::shared_ptr<Payment>& payment, const QString& status);

  QCoro::Task<bool> _saveOrder(std::shared_ptr<Payment> payment);
  void _stop(std::shared_ptr<Payment> payment);
  QCoro::Task<> _approve(std::shared_ptr<Payment> payment);
  QCoro::Task<> _onPayEvent(std::shared_ptr<Payment> payment, pelmo::Json event);
  void _approved(std::shared_ptr<Payment> payment, const pelmo::Json& answer);
  void _failed(std::shared_ptr<Payment> payment);
  void _finish(std::shared_ptr<Payment> payment);
  void _openAfterPayment(AppRouter* context);
  int returnPopupSeconds() const;
  QCoro::Task<> _watchAfterPayment(QPointer<AppRouter> context);
  void _afterPaymentTimedOut(AppRouter* context);
  QCoro::Task<> _pointConfirmed(QPointer<AppRouter> context, int popup, bool horizontal,
                                QString phone);
  void _pointSkipped(AppRouter* context, int popup, bool horizontal);
  QCoro::Task<> _sendUserInfo(std::optional<QString> phone);

  CategoryMd selectedCategory_ = CategoryMd::all();
  QList<ItemMd> basket_;
  QList<qint64> lineIds_;  // beside basket_: the identity of each line
  BasketModel* basketModel_ = nullptr;
  qint64 nextLineId_ = 1;
  bool isTakeout_ = true;
  std::optional<QString> phoneNum_;
  QString receiptNo_;
  QString salesId_;
  bool isPanelOpen_ = false;
  bool isPaying_ = false;
  PayState payState_ = PayState::Idle;
  QString payStatus_;
  QList<QPointer<PopupAction>> afterPayActions_;
  bool afterPayment_ = false;
  bool userInfoSent_ = false;
  quint64 afterPayWatch_ = 0;
  QPointer<AppRouter> afterPayRouter_;
  QMetaObject::Connection afterPayStack_;
};

}  // namespace kiosk
