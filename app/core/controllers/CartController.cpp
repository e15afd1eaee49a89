/*
 * Holds the customer's basket and carries an order from the basket through saving, card approval
 * and the after-payment dialogs. Basket lines live in `basket_`, and `lineIds_` keeps a matching
 * list of ids that never repeat, so the list model and the screens can name a line even after rows
 * shift. `pay` saves the order with the engine and checks the returned balance against the basket
 * total. It then listens for "PAY" events and dispatches the approval, sharing one `Payment`
 * record between that chain and the event handler. After an approval the points or receipt popup
 * opens, and a watch counted by `afterPayWatch_` prints the ticket and goes home when nobody
 * answers; a touch restarts the watch and `endAfterPayment` stops it.
 */
#include "controllers/CartController.h"

#include <algorithm>
#include <cmath>

#include "controllers/AdminController.h"
#include "controllers/SoundController.h"
#include "controllers/TimerController.h"
#include "controllers/ToolTipController.h"
#include "di/AppServices.h"
#include "models/VariantJson.h"
#include "platform/AppLog.h"
#include "platform/AppTimers.h"
#include "platform/PlatformInfo.h"
#include "store/Middlewares.h"

namespace kiosk {
namespace {

const QString kTag = QStringLiteral("Cart");

// A missing key or a value that is not a string both give an empty QString, so callers cannot tell
// the two apart.
QString textOf(const pelmo::Json& map, const char* key) {
  const pelmo::Json* value = json::find(map, key);
  return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

// Money of the app is whole won: amounts that differ only below a won are the same.
qint64 wholeWon(double amount) { return std::llround(amount); }

}  // namespace

// Shared through `shared_ptr` by `pay`, the "PAY" listener and the approval steps, so it lives as
// long as the last of them. `context` becomes null if the router is deleted midway.
struct CartController::Payment {
  QPointer<AppRouter> context;
  // The popup the customer paid from (on top when the payment started): the approval closes
  // it and nothing else, so a popup that came meanwhile (the pause) stays.
  std::optional<int> popup;
  // Optional; `reportStatus` calls it after the signal, and only when it was set.
  StatusCallback onStatus;
  QString orderId;
  // The amount the engine says is owed. The approval charges this value, not the basket total,
  // once `_saveOrder` has found the two equal to the won.
  double balance = 0;
};

CartController::CartController(QObject* parent) : QObject(parent) {
  // The model reads `basket_` and `lineIds_` live through these three callbacks: row count, id of
  // a row, and the map of a row. So any change to the two lists must be wrapped in the model's
  // begin/end calls or followed by `rowChanged`.
  basketModel_ = new BasketModel(
      {[this] { return static_cast<int>(basket_.size()); }, [this](int row) { return lineIds_[row]; },
       [this](int row) { return lineMap(row); }},
      this);
  // Without a store at construction time, no menu change is ever relayed.
  if (auto store = Container::global().find<Store>()) {
    connect(store.get(), &Store::changed, this, &CartController::menuChanged);
  }
}

CartController::~CartController() = default;

CartController& CartController::to() { return controller<CartController>(); }

// --- menu side

QCoro::Task<> CartController::setCategory(CategoryMd category) {
  // Matching on `menuGroupId` alone means tapping the current category again does not reload its
  // items.
  if (category.menuGroupId == selectedCategory_.menuGroupId) co_return;
  selectedCategory_ = category;
  // The new selection is announced before the item load is awaited, so the screen marks the
  // category without waiting for the engine.
  emit changed();
  GetItemsAction load;
  load.menuGroupId = category.menuGroupId;
  Store& store = Container::global().get<Store>();
  co_await store.dispatch(std::move(load));
}

void CartController::setCategory(const QVariantMap& category) {
  try {
    // The returned task is not awaited. A category that cannot be read is logged, and the current
    // selection stays.
    setCategory(CategoryMd::fromJson(fromVariant(category)));
  } catch (const ModelError& error) {
    const QString why = QString::fromUtf8(error.what());
    AppLog::error([why] { return QStringLiteral("unreadable category: ") + why; }, kTag);
  }
}

// Selects without dispatching an item load. It compares whole categories, unlike `setCategory`,
// which compares group ids only.
void CartController::_selectQuietly(const CategoryMd& category) {
  if (selectedCategory_ == category) return;
  selectedCategory_ = category;
  emit changed();
}

// --- basket

bool CartController::isSoldOut(const QString& itemId) const {
  // When there is no store, or the item is unknown, the item counts as available. Only the first
  // menu entry with that id decides.
  auto store = Container::global().find<Store>();
  if (!store) return false;
  for (const ItemMd& entry : store->state().menuState.items) {
    if (entry.item.itemId == itemId) return entry.item.soldOut;
  }
  return false;
}

void CartController::appendLine(const ItemMd& line) {
  basketModel_->beginAppend();
  basket_.push_back(line);
  // `nextLineId_` only grows, so an id is never reused and a stale id from the screens finds no
  // row instead of the wrong one.
  lineIds_.push_back(nextLineId_++);
  basketModel_->endAppend();
}

void CartController::removeRow(int row) {
  // Both lists lose the same row so that position `row` keeps naming the same line in each.
  basketModel_->beginRemove(row);
  basket_.removeAt(row);
  lineIds_.removeAt(row);
  basketModel_->endRemove();
}

int CartController::rowOfLine(const QVariant& line, int index) const {
  const QVariant id = line.toMap().value(QStringLiteral("lineId"));
  // The line's id wins over the view's index, since that index can be stale after an earlier row
  // was removed. Without an id the index is used as given; an id that is gone gives -1.
  return id.isValid() ? rowOfLineId(id.toLongLong()) : index;
}

int CartController::rowOfLineId(qint64 lineId) const {
  return static_cast<int>(lineIds_.indexOf(lineId));
}

void CartController::addItemToBasket(const ItemMd& item, double customQty, std::optional<int> index,
                                     bool isNew) {
  // Sold-out items are never added, neither as a new line nor as more of an existing one.
  if (isSoldOut(item.item.itemId)) return;
  if (index) {
    // An out-of-range index is ignored rather than clamped.
    if (*index < 0 || *index >= basket_.size()) return;
    basket_[*index].incrementQty(customQty);
    basketModel_->rowChanged(*index);
    emit changed();
    return;
  }
  // With no index and `isNew` false there is nothing to add to.
  if (!isNew) return;
  // Two lines match when they share the item and the count of options, and each new option's id is
  // among the line's options. The order does not matter: options {A,B} and {B,A} merge into one
  // line.
  auto sameOptions = [&item](const ItemMd& line) {
    if (line.item.itemId != item.item.itemId) return false;
    if (line.selectedOptions.size() != item.selectedOptions.size()) return false;
    for (const ItemOptionMd& option : item.selectedOptions) {
      bool found = false;
      for (const ItemOptionMd& chosen : line.selectedOptions) found = found || chosen.itemId == option.itemId;
      if (!found) return false;
    }
    return true;
  };
  for (int row = 0; row < basket_.size(); ++row) {
    if (sameOptions(basket_[row])) {
      basket_[row].incrementQty(customQty);
      basketModel_->rowChanged(row);
      emit changed();
      return;
    }
  }
  // Only a new line changes the row count, which is what opens or closes the vertical layout's
  // panel.
  appendLine(item);
  basketListChanged();
  emit changed();
}

void CartController::addItemToBasket(const QVariant& line, int index) {
  index = rowOfLine(line, index);
  if (index < 0 || index >= basket_.size()) return;
  // The row is copied before the call, so the item passed in is not the row being changed.
  const ItemMd current = basket_[index];
  addItemToBasket(current, 1, index, false);
}

void CartController::decrementItemFromBasket(const ItemMd& item, int index) {
  Q_UNUSED(item);
  if (index < 0 || index >= basket_.size()) return;
  // A quantity of 1 or less removes the line; above 1 it drops by one step.
  if (basket_[index].qty > 1) {
    basket_[index].decrementQty();
    basketModel_->rowChanged(index);
  } else {
    removeRow(index);
    basketListChanged();
  }
  emit changed();
}

void CartController::decrementItemFromBasket(const QVariant& line, int index) {
  // The item is ignored by the overload it calls; the resolved row alone decides.
  decrementItemFromBasket(ItemMd(), rowOfLine(line, index));
}

void CartController::removeProductFromBasket(const ItemMd& item) {
  // Finds the first line equal to `item` by `ItemMd` equality; -1 means no such line and nothing
  // happens.
  const int row = static_cast<int>(basket_.indexOf(item));
  if (row < 0) return;
  removeRow(row);
  basketListChanged();
  emit changed();
}

void CartController::removeProductFromBasket(const QVariant& line) {
  // Unlike `rowOfLine`, this falls back to no row at all when the map carries no id.
  const QVariant id = line.toMap().value(QStringLiteral("lineId"));
  const int row = id.isValid() ? rowOfLineId(id.toLongLong()) : -1;
  if (row < 0) return;
  removeRow(row);
  basketListChanged();
  emit changed();
}

void CartController::clearBasket() {
  basketModel_->beginClear();
  basket_.clear();
  lineIds_.clear();
  basketModel_->endClear();
  basketListChanged();
  emit changed();
}

void CartController::removeSoldOutItems() {
  // Ids are collected first, because each removal shifts the rows behind it. With rows 0 and 2
  // sold out, old row 2 is row 1 after the first removal, and its id still finds it.
  QList<qint64> doomed;
  for (qsizetype row = 0; row < basket_.size(); ++row) {
    if (isSoldOut(basket_[row].item.itemId)) doomed.push_back(lineIds_[row]);
  }
  for (qint64 id : doomed) {
    const int row = rowOfLineId(id);
    if (row < 0) continue;
    removeRow(row);
    basketListChanged();
    emit changed();
  }
}

double CartController::basketTotalPrice() const {
  double total = 0.0;
  for (const ItemMd& line : basket_) total += line.totalPrice();
  return total;
}

int CartController::basketQuantity() const {
  // Quantities are added as doubles and the sum is truncated: 1.5 and 1 give 2.
  double total = 0;
  for (const ItemMd& line : basket_) total += line.qty;
  return static_cast<int>(total);
}

void CartController::basketListChanged() {
  // Only the vertical layout has the bottom panel. It opens whenever the basket holds lines and
  // closes when the basket is empty.
  if (AppLayout::isHorizontalLayout()) return;
  if (!basket_.isEmpty()) {
    openBottomPanel();
  } else if (isPanelOpen_) {
    closeBottomPanel();
  }
}

// --- order details

void CartController::setIsTakeout(bool takeout) {
  isTakeout_ = takeout;
  emit changed();
}

void CartController::setPhoneNum(std::optional<QString> phone) {
  phoneNum_ = std::move(phone);
  emit changed();
}

void CartController::setPhoneNum(const QString& phone) {
  // An empty text means no phone, so `userPhoneNo` is left out of what gets sent.
  setPhoneNum(phone.isEmpty() ? std::nullopt : std::optional<QString>(phone));
}

void CartController::setReceiptNo(const QString& receiptNo) {
  receiptNo_ = receiptNo;
  emit changed();
}

void CartController::setSalesId(const QString& salesId) {
  salesId_ = salesId;
  emit changed();
}

void CartController::clearSale() {
  receiptNo_.clear();
  salesId_.clear();
  emit changed();
}

// The returned task is not awaited.
void CartController::sendPaymentUserInfo() { _sendUserInfo(phoneNum_); }

QCoro::Task<> CartController::_sendUserInfo(std::optional<QString> phone) {
  // Set before the call, so the after-payment timeout does not send the information a second time
  // even while this call is still running.
  userInfoSent_ = true;
  pelmo::Json params = {{"isPacking", isTakeout_}, {"salesId", salesId_.toStdString()}};
  if (phone) params["userPhoneNo"] = phone->toStdString();
  Store& store = Container::global().get<Store>();
  co_await runPelmoApi(store, QStringLiteral("tender.setPaymentUserInfo"), std::move(params));
}

// --- panel

void CartController::openBottomPanel() {
  isPanelOpen_ = true;
  emit changed();
}

void CartController::closeBottomPanel() {
  isPanelOpen_ = false;
  // Only a tooltip controller that already exists is asked, so closing the panel does not create
  // one.
  if (Container::global().isMade<ToolTipController>()) ToolTipController::to().closeOpenTooltip();
  emit changed();
}

void CartController::onPop() {
  // The customer's visit ends here, after-payment dialogs included.
  endAfterPayment();
  // Ends the after-payment watch first, so a running countdown cannot send the next customer home.
  clearBasket();
  if (auto store = Container::global().find<Store>()) {
    const QList<CategoryMd>& categories = store->state().menuState.categories;
    // `setCategory` returns early when the first category is already selected, so no reload
    // happens then.
    if (!categories.isEmpty()) setCategory(categories.first());
  }
  setIsTakeout(true);
  if (Container::global().isMade<ToolTipController>()) ToolTipController::to().closeOpenTooltip();
  emit changed();
}

// --- payment

void CartController::setPayState(PayState state) {
  payState_ = state;
  emit changed();
}

void CartController::reportStatus(const std::shared_ptr<Payment>& payment, const QString& status) {
  // Stored and announced before the caller's callback runs, so the screens already show the status
  // when it runs.
  payStatus_ = status;
  emit changed();
  emit payStatusReported(status);
  if (payment->onStatus) payment->onStatus(status);
}

void CartController::pay() { pay(nullptr, {}); }

QCoro::Task<> CartController::pay(AppRouter* context, StatusCallback onStatus) {
  // A second tap while paying is ignored; only `_finish` clears this flag.
  if (isPaying_) co_return;
  isPaying_ = true;
  payStatus_.clear();
  // The inactivity timer is cancelled for the whole payment; `_finish` resets it only after a stop
  // or a failure.
  if (TimerController* timer = TimerController::made()) timer->cancelTimer();
  auto payment = std::make_shared<Payment>();
  payment->context = context ? context : globalRouter();
  // The popup on top at the start is remembered so that an approval closes exactly that one.
  if (payment->context) payment->popup = payment->context->topEntryPopup();
  payment->onStatus = std::move(onStatus);
  setPayState(PayState::Saving);
  const bool saved = co_await _saveOrder(payment);
  if (!saved) {
    _stop(payment);
  } else {
    co_await _approve(payment);
  }
  _finish(payment);
}

QCoro::Task<bool> CartController::_saveOrder(std::shared_ptr<Payment> payment) {
  // The loading indicator is closed before the answer is looked at, so every exit from this method
  // closes it.
  RunPelmoApi::showLoading(payment->context);
  pelmo::Json params = {{"items", cartLines(basket_)}};
  Store& store = Container::global().get<Store>();
  PelmoApiRes answer = co_await runPelmoApi(store, QStringLiteral("order.saveOrder"), std::move(params));
  co_await RunPelmoApi::closeLoading(payment->context);
  if (!answer.isSuccess) co_return false;
  const pelmo::Json content = answer.value.value_or(pelmo::Json());
  const pelmo::Json* orderId = json::find(content, "orderId");
  const pelmo::Json* balance = json::find(content, "balance");
  // A success that lacks a text `orderId` or a numeric `balance` counts as a failed save, so
  // nothing is charged.
  if (!orderId || !orderId->is_string() || !balance || !balance->is_number()) {
    AppLog::error([] { return QStringLiteral("saved order without a text orderId and a numeric balance"); }, kTag);
    co_return false;
  }
  payment->orderId = QString::fromStdString(orderId->get<std::string>());
  payment->balance = balance->get<double>();
  // Both sides are rounded to whole won. A balance of 4500.4 against a basket of 4500 gives 4500
  // and 4500 and is accepted; 4501 against 4500 stops the payment.
  if (wholeWon(payment->balance) != wholeWon(basketTotalPrice())) {
    const double total = basketTotalPrice();
    const double owed = payment->balance;
    AppLog::error([=] { return QStringLiteral("saved order balance %1 is not the basket total %2").arg(owed).arg(total); }, kTag);
    co_return false;
  }
  co_return true;
}

void CartController::_stop(std::shared_ptr<Payment> payment) {
  Q_UNUSED(payment);
  setPayState(PayState::Stopped);
}

QCoro::Task<> CartController::_approve(std::shared_ptr<Payment> payment) {
  EngineApi& engine = Container::global().get<EngineApi>();
  QPointer<CartController> self(this);
  // The listener is registered before the approval is dispatched, so "PAY" events sent during the
  // approval reach `_onPayEvent`. The QPointer drops events that arrive after the controller is
  // gone.
  engine.listen(QStringLiteral("PAY"), this, [self, payment](const pelmo::Json& event) {
    if (self) self->_onPayEvent(payment, event);
  });
  setPayState(PayState::Approving);
  ApprovePaymentAction approval;
  approval.orderId = payment->orderId;
  approval.amount = payment->balance;
  Store& store = Container::global().get<Store>();
  // `apiResult` turns the store's result into the engine answer, whose `value` carries the receipt
  // and sale ids.
  ActionResult result = co_await store.dispatch(std::move(approval));
  const PelmoApiRes answer = apiResult(result);
  if (answer.isSuccess) {
    _approved(payment, answer.value.value_or(pelmo::Json()));
  } else {
    _failed(payment);
  }
}

QCoro::Task<> CartController::_onPayEvent(std::shared_ptr<Payment> payment, pelmo::Json event) {
  AppLog::developer(QStringLiteral("PAY EVENT : ") + QString::fromStdString(event.dump()));
  if (!event.is_object()) co_return;
  // Only object events of type "showPage" go on; any other event is logged and dropped.
  if (textOf(event, "type") != QLatin1String("showPage")) co_return;
  QPointer<CartController> self(this);
  reportStatus(payment, QStringLiteral("pending"));
  // Pending replaces Approving only, so a later event cannot undo an approval or a failure.
  if (payState_ == PayState::Approving) setPayState(PayState::Pending);
  if (auto sound = Container::global().find<SoundController>()) sound->startInsertCard(kTag);
  std::shared_ptr<AppTimers> timers = appTimers();
  // The 1 s wait comes before the payment is processed. The controller and the store are checked
  // again after it, since either may be gone by then.
  co_await timers->sleep(std::chrono::milliseconds(1000));
  pelmo::Json params = pelmo::Json::object();
  // Only these five keys are passed on, and only those the event carries; a missing key is left
  // out rather than sent as null.
  for (const char* key : {"amount", "price", "taxExempt", "tax", "cancel"}) {
    if (event.contains(key)) params[key] = event[key];
  }
  auto store = Container::global().find<Store>();
  if (!self || !store) co_return;
  co_await runPelmoApi(*store, QStringLiteral("tender.processPayment"), std::move(params));
}

void CartController::_approved(std::shared_ptr<Payment> payment, const pelmo::Json& answer) {
  AppRouter* router = payment->context.data();
  // Only the popup noted when the payment started is closed, so a pause popup that came meanwhile
  // stays.
  if (router && payment->popup) router->closePopup(*payment->popup);
  clearBasket();
  // Missing ids become empty texts; an empty receipt number later means no ticket is printed on
  // timeout.
  receiptNo_ = textOf(answer, "receiptNo");
  salesId_ = textOf(answer, "salesId");
  setPayState(PayState::Approved);
  afterPayment_ = true;
  // Reset for the new sale, so the first answer to its dialog sends the user information.
  userInfoSent_ = false;
  _openAfterPayment(router);
  _watchAfterPayment(router);
  // Each next dialog (the notice, the receipt choice) gets the whole wait as well.
  disconnect(afterPayStack_);
  // Any stack change, such as the next dialog opening, counts as a touch and restarts the full
  // wait.
  if (router) afterPayStack_ = connect(router, &AppRouter::stackChanged, this, &CartController::noteTouch);
}

void CartController::endAfterPayment() {
  afterPayment_ = false;
  // Bumping the counter makes a running watch see a stale number and stop at its next wake, within
  // a second.
  ++afterPayWatch_;
  disconnect(afterPayStack_);
}

bool CartController::isAfterPayment() const { return afterPayment_; }

void CartController::noteTouch() {
  // Uses the router the last watch was given, since the stack signal does not say which router
  // changed.
  if (afterPayment_) _watchAfterPayment(afterPayRouter_);
}

int CartController::returnPopupSeconds() const {
  constexpr int kDefault = 20;
  auto store = Container::global().find<Store>();
  if (!store) return kDefault;
  bool whole = false;
  const int seconds = store->state().pelmoState.settings.kioskSettings.returnPopupTime.toInt(&whole);
  // The stored time must be a whole number above zero: "30" gives 30, while "", "abc", "0" or "-5"
  // give 20.
  return whole && seconds > 0 ? seconds : kDefault;
}

QCoro::Task<> CartController::_watchAfterPayment(QPointer<AppRouter> context) {
  // Each watch takes a new number; an older loop finds the number changed and quits, so only the
  // newest watch can time out.
  const quint64 watch = ++afterPayWatch_;
  afterPayRouter_ = context;
  QPointer<CartController> self(this);
  std::shared_ptr<AppTimers> timers = appTimers();
  // The deadline is fixed once. With 20 s the loop sleeps 1 s twenty times and checks after each
  // sleep.
  const std::chrono::milliseconds due = timers->now() + std::chrono::seconds(returnPopupSeconds());
  // Wakes each second, so a wait that a touch replaced or the customer's leaving ended is
  // gone within a second.
  for (std::chrono::milliseconds left = due - timers->now(); left > std::chrono::milliseconds(0);
       left = due - timers->now()) {
    co_await timers->sleep(std::min(left, std::chrono::milliseconds(1000)));
    // Stops when the controller is gone, a newer watch started, or the after-payment time ended.
    if (!self || watch != afterPayWatch_ || !afterPayment_) co_return;
  }
  _afterPaymentTimedOut(context);
}

void CartController::_afterPaymentTimedOut(AppRouter* context) {
  // A chosen receipt has its completed popup, which leads home by itself.
  if (!context) return;
  // Either order-completed popup on top means a receipt was chosen, so the timeout leaves the
  // screens alone.
  for (const char* completed : {"PopUpOrderCompleted", "PopUpk21vOrderCompleted"}) {
    if (context->topPopup(QString::fromLatin1(completed))) return;
  }
  AppLog::developer(QStringLiteral("after-payment dialog unanswered: ended as skipped"));
  // A dialog nobody answered still sends the sale's information, without a phone number.
  if (!userInfoSent_) _sendUserInfo(std::nullopt);
  // The ticket as the layout's ticket button prints it: the 21-inch asks for the short form.
  if (!receiptNo_.isEmpty()) {
    pelmo::Json params = {{"receiptNo", receiptNo_.toStdString()}};
    if (!AppLayout::isHorizontalLayout()) params["simple"] = true;
    if (auto store = Container::global().find<Store>()) {
      // Not awaited; the trip home below does not wait for the printer.
      runPelmoApi(*store, QStringLiteral("device.printReceipt"), std::move(params));
    }
  }
  // The watch and the sale ids are cleared before going home, so nothing from this sale leaks into
  // the next visit.
  endAfterPayment();
  clearSale();
  context->replace(QStringLiteral("HomeRouteWrapper"));
}

void CartController::_failed(std::shared_ptr<Payment> payment) {
  reportStatus(payment, QStringLiteral("fail"));
  setPayState(PayState::Failed);
}

void CartController::_finish(std::shared_ptr<Payment> payment) {
  Q_UNUSED(payment);
  // Only a stop or a failure restarts the inactivity timer. After an approval it stays cancelled
  // while the after-payment watch runs.
  const bool restart = payState_ == PayState::Stopped || payState_ == PayState::Failed;
  isPaying_ = false;
  payState_ = PayState::Idle;
  emit changed();
  if (restart) {
    if (TimerController* timer = TimerController::made()) timer->resetTimer();
  }
}

void CartController::_openAfterPayment(AppRouter* context) {
  // Actions of an earlier popup are deleted later, not at once, since a popup still on screen may
  // hold them.
  for (const QPointer<PopupAction>& old : afterPayActions_) {
    if (old) old->deleteLater();
  }
  afterPayActions_.clear();
  if (!context) {
    AppLog::error([] { return QStringLiteral("No screen context for the after-payment dialog"); }, kTag);
    return;
  }
  const bool horizontal = AppLayout::isHorizontalLayout();
  // With points off no phone is asked for: the information goes out at once and the receipt choice
  // opens.
  if (!AdminController::to().isPointOn) {
    _sendUserInfo(std::nullopt);
    context->openPopup(horizontal ? QStringLiteral("PopUpOrderReceipt") : QStringLiteral("PopUpk21vOrderReceipt"),
                       {}, false);
    return;
  }
  // The popup's handle and whether one of its two buttons already ran: the second tap of a
  // double tap must not send or open anything again.
  struct PointPopup {
    int handle = -1;
    bool answered = false;
  };
  auto popup = std::make_shared<PointPopup>();
  QPointer<AppRouter> router(context);
  // Both buttons share the `popup` record, so a tap on either one disables the other as well.
  auto* confirm = new PopupAction(
      [this, router, popup, horizontal](const QVariant& phone) {
        // `std::exchange` returns the old flag: the first tap sees false and goes on, and any
        // later tap sees true and returns.
        if (std::exchange(popup->answered, true)) return;
        _pointConfirmed(router, popup->handle, horizontal, phone.toString());
      },
      this);
  auto* skip = new PopupAction(
      [this, router, popup, horizontal](const QVariant&) {
        if (std::exchange(popup->answered, true)) return;
        _pointSkipped(router, popup->handle, horizontal);
      },
      this);
  afterPayActions_ = {confirm, skip};
  // The handle is stored after the popup opens; the buttons read it when tapped, so they close
  // exactly this popup.
  popup->handle = context->openPopup(
      horizontal ? QStringLiteral("PopUpOrderPoint") : QStringLiteral("PopUpk21vOrderPointNotice"),
      {{QStringLiteral("confirm"), QVariant::fromValue<QObject*>(confirm)},
       {QStringLiteral("skip"), QVariant::fromValue<QObject*>(skip)}},
      false);
}

QCoro::Task<> CartController::_pointConfirmed(QPointer<AppRouter> context, int popup, bool horizontal,
                                              QString phone) {
  // Only the vertical layout keeps the phone number on the controller.
  if (!horizontal) setPhoneNum(std::optional<QString>(phone));
  // The information is sent before the popup closes, so the next dialog opens only after the
  // engine has answered.
  co_await _sendUserInfo(std::optional<QString>(phone));
  if (!context) co_return;
  context->closePopup(popup);
  context->openPopup(horizontal ? QStringLiteral("PopUpOrderNotice") : QStringLiteral("PopUpChecked"), {},
                     false);
}

void CartController::_pointSkipped(AppRouter* context, int popup, bool horizontal) {
  if (!horizontal) setPhoneNum(std::optional<QString>());
  // Not awaited: the next dialog opens without waiting for the engine.
  _sendUserInfo(std::nullopt);
  if (!context) return;
  context->closePopup(popup);
  context->openPopup(horizontal ? QStringLiteral("PopUpOrderNotice") : QStringLiteral("PopUpk21vOrderReceipt"),
                     {}, false);
}

// --- option loads

QCoro::Task<QList<OptionCategory>> CartController::getItemOptionCatsAction(QString itemId) {
  pelmo::Json params = {{"id", itemId.toStdString()}};
  Store& store = Container::global().get<Store>();
  PelmoApiRes answer = co_await runPelmoApi(store, QStringLiteral("item.itemOptionGroupList"), std::move(params));
  // A failed call and an unreadable answer both give an empty list; only the unreadable answer is
  // logged.
  if (!answer.isSuccess) co_return QList<OptionCategory>();
  try {
    const pelmo::Json content = answer.value.value_or(pelmo::Json());
    // The groups come from the answer's "list" array; an entry that cannot be read throws
    // `ModelError`, which is caught below.
    co_return json::listOf<OptionCategory>(json::array(content, "list"));
  } catch (const ModelError& error) {
    const QString why = QString::fromUtf8(error.what());
    AppLog::error([why] { return QStringLiteral("unreadable option groups: ") + why; }, kTag);
  }
  co_return QList<OptionCategory>();
}

QCoro::Task<QList<ItemOptionMd>> CartController::getItemOptionList(QString optionGroupId) {
  pelmo::Json params = {{"optionGroupId", optionGroupId.toStdString()}};
  Store& store = Container::global().get<Store>();
  PelmoApiRes answer = co_await runPelmoApi(store, QStringLiteral("item.itemOptionItemList"), std::move(params));
  if (!answer.isSuccess) co_return QList<ItemOptionMd>();
  try {
    const pelmo::Json content = answer.value.value_or(pelmo::Json());
    // Same handling as the option groups: read from "list", and an empty list on any failure.
    co_return json::listOf<ItemOptionMd>(json::array(content, "list"));
  } catch (const ModelError& error) {
    const QString why = QString::fromUtf8(error.what());
    AppLog::error([why] { return QStringLiteral("unreadable options: ") + why; }, kTag);
  }
  co_return QList<ItemOptionMd>();
}

// --- what the screens see

QVariantMap CartController::lineMap(int row) const {
  const ItemMd& line = basket_[row];
  // The item's JSON is the base. The entries below are added or overwritten with the basket's own
  // values, such as the quantity and the computed total, plus the `lineId` that the screens hand
  // back.
  QVariantMap map = toVariant(line.toJson()).toMap();
  map.insert(QStringLiteral("lineId"), lineIds_[row]);
  map.insert(QStringLiteral("qty"), line.qty);
  map.insert(QStringLiteral("totalOptionsPrice"), line.totalOptionsPrice);
  map.insert(QStringLiteral("totalPrice"), line.totalPrice());
  QVariantList options, groups;
  for (const ItemOptionMd& option : line.selectedOptions) options.push_back(toVariant(option.toJson()));
  for (const OptionCategory& group : line.selectedOptionCategories) groups.push_back(toVariant(group.toJson()));
  map.insert(QStringLiteral("selectedOptions"), options);
  map.insert(QStringLiteral("selectedOptionCategories"), groups);
  return map;
}

QVariantList CartController::basketList() const {
  QVariantList list;
  // Builds the same maps the model gives row by row, in basket order.
  for (int row = 0; row < basket_.size(); ++row) list.push_back(lineMap(row));
  return list;
}

QVariantList CartController::categoryList() const {
  QVariantList list;
  if (auto store = Container::global().find<Store>()) {
    for (const CategoryMd& each : store->state().menuState.categories) list.push_back(toVariant(each.toJson()));
  }
  return list;
}

QVariantList CartController::menuItemList() const {
  QVariantList list;
  if (auto store = Container::global().find<Store>()) {
    for (const ItemMd& entry : store->state().menuState.items) list.push_back(toVariant(entry.toJson()));
  }
  return list;
}

QVariantMap CartController::selectedCategoryMap() const {
  return toVariant(selectedCategory_.toJson()).toMap();
}

}  // namespace kiosk
