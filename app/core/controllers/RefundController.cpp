/*
 * Drives the returns page. The pad's callback keeps `searchField` at most eight characters.
 * `fetchSales` turns the entry into a day range, a single date or a receipt number, runs
 * "tender.listSalesAccounts" under an overlay, and `rowsOf` makes `saleRows` from the answer. A
 * refund lives in a shared `Refund` record rather than the controller: `cancelPaymentTask` creates
 * it, ties the "PAY" listener to it and awaits "tender.cancelPayment", while `onPayEvent` uses
 * only that record. The record's `owner` pointer sends the outcome to the page while it lives,
 * else to a popup.
 */
#include "controllers/RefundController.h"

#include <iostream>

#include "controllers/SoundController.h"
#include "di/AppServices.h"
#include "intl/AppIntl.h"
#include "models/JsonRead.h"
#include "nav/PopupAction.h"
#include "pelmo/CallLog.h"
#include "platform/AppLog.h"
#include "platform/AppTimers.h"
#include "store/Middlewares.h"

namespace kiosk {
namespace {

// The length of a yyyyMMdd entry: the pad text is cut to it, and `entryDate` accepts only this
// length.
constexpr int kEntryLength = 8;

// The refund running now, whichever page started it: one at a time in the whole app, as
// the terminal takes one.
std::weak_ptr<void>& runningRefund() {
  // Weak, so a refund counts as running only while a shared_ptr holds its record: the owner's
  // `refund_`, the running `cancelPaymentTask` or a pending `onPayEvent`.
  static std::weak_ptr<void> running;
  return running;
}
const QString kTag = QStringLiteral("Refund");

std::string shown(const pelmo::Json& value) {
  return value.dump(-1, ' ', false, pelmo::Json::error_handler_t::replace);
}

// The text form of a code: texts as they are, numbers and flags as JSON writes them.
QString codeText(const pelmo::Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_null()) return {};
  return QString::fromStdString(shown(value));
}

// Year, month and day as the calendar counts them, month and day rolled over; the text is
// the first ten characters of the date written with a four-digit (signed) year.
QString rolledDate(int year, int month, int day) {
  const int monthsFromYearStart = month - 1;
  // Floor division by 12, so month 13 moves one year on and month 0 one year back.
  int y = year + (monthsFromYearStart >= 0 ? monthsFromYearStart / 12
                                           : -((-monthsFromYearStart + 11) / 12));
  // E.g. month 13: 12 months from year start, y = year + 1, m = 12 - 12 + 1 = 1; month 0: y = year
  // - 1, m = -1 + 12 + 1 = 12.
  const int m = monthsFromYearStart - (y - year) * 12 + 1;
  // The count here has a year 0 before year 1, so it is shifted onto QDate's years and back on the
  // next steps.
  const int qtYear = y <= 0 ? y - 1 : y;  // QDate has no year 0
  const QDate first(qtYear, m, 1);
  // The day is added as an offset from the month's first, so day 0 is the day before it;
  // "20241332" gives 2025-01-01 plus 31 days, "2025-02-01".
  const QDate date = QDate::fromJulianDay(first.toJulianDay() + day - 1);
  const int outYear = date.year() < 0 ? date.year() + 1 : date.year();
  const QString yearText = outYear < 0 ? QStringLiteral("-%1").arg(-outYear, 4, 10, QLatin1Char('0'))
                                       : QStringLiteral("%1").arg(outYear, 4, 10, QLatin1Char('0'));
  const QString text = QStringLiteral("%1-%2-%3")
                           .arg(yearText)
                           .arg(date.month(), 2, 10, QLatin1Char('0'))
                           .arg(date.day(), 2, 10, QLatin1Char('0'));
  return text.left(10);
}

}  // namespace

RefundController::RefundController(QObject* parent) : QObject(parent) { onInit(); }

RefundController::~RefundController() = default;

void RefundController::onInit() {
  if (searchKeyboard) searchKeyboard->deleteLater();
  searchKeyboard = new Keyboardk21vController([this] { _onUpdate(); }, true, this);
  emit changed();
}

void RefundController::onReady() { fetchSales(); }

void RefundController::_onUpdate() {
  const QString typed = searchKeyboard->typedText;
  // E.g. a ninth digit on "20240101" gives "202401015". The entry and the pad are both cut back to
  // "20240101", so the pad never holds more than the field.
  if (typed.size() < kEntryLength) {
    searchField = typed;
  } else {
    searchField = typed.left(kEntryLength);
    searchKeyboard->typedText = searchField;
  }
  emit changed();
}

std::optional<QString> RefundController::entryDate(const QString& entry) {
  if (entry.size() != kEntryLength) return std::nullopt;
  for (QChar c : entry) {
    // Only ASCII digits pass: "2024013a" or a seven-digit entry gives nullopt.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  // E.g. "20240230" reads year 2024, month 2, day 30, and 2024's February has 29 days, so this
  // gives "2024-03-01".
  return rolledDate(entry.left(4).toInt(), entry.mid(4, 2).toInt(), entry.mid(6, 2).toInt());
}

void RefundController::fetchSales() {
  // `searchDateText` changes only for an eight-digit entry; any other entry leaves the previous
  // text shown.
  if (entryDate(searchField)) {
    searchDateText = *entryDate(searchField);
    emit changed();
  }
  pelmo::Json params;
  if (searchField.isEmpty()) {
    // An empty entry searches from yesterday to today on the clock; e.g. at 2024-03-01 10:00
    // startDate is "20240229" and endDate "20240301".
    const QDateTime now = clock();
    const QString format = QStringLiteral("yyyyMMdd");
    params = {{"startDate", now.addSecs(-86400).toString(format).toStdString()},
              {"endDate", now.toString(format).toStdString()}};
  } else if (isSearchByDate) {
    // In date mode the raw entry is both ends of the range, whatever its length.
    params = {{"startDate", searchField.toStdString()}, {"endDate", searchField.toStdString()}};
  } else {
    params = {{"receiptNo", searchField.toStdString()}};
  }
  std::optional<int> overlay;
  // Without a router the search still runs, with no overlay to close afterwards.
  if (AppRouter* router = globalRouter()) {
    overlay = router->openPopup(QString::fromLatin1(kSearchOverlay), {}, false);
  } else {
    AppLog::error([] { return QStringLiteral("No screen context for the search overlay"); }, kTag);
  }
  emit changed();
  // The task is not awaited; the page sees the answer through `changed`.
  runSearch(std::move(params), overlay);
}

QCoro::Task<> RefundController::runSearch(pelmo::Json params, std::optional<int> overlay) {
  // Tracks the controller across the await: for a destroyed one the answer is dropped, yet the
  // overlay is still closed through the router pointer.
  QPointer<RefundController> self(this);
  QPointer<AppRouter> router = globalRouter();
  Store& store = Container::global().get<Store>();
  const PelmoApiRes answer =
      co_await runPelmoApi(store, QStringLiteral("tender.listSalesAccounts"), std::move(params));
  if (self) {
    // Any answer clears the selection; a failed one keeps the earlier rows.
    selectedIndex = -1;
    if (answer.isSuccess) {
      // An answer that is not a list leaves `saleRows` as it was, with a log line.
      std::optional<QList<SalesAccountsModel>> rows = rowsOf(answer.value.value_or(pelmo::Json()));
      if (rows) {
        saleRows = std::move(*rows);
      } else {
        AppLog::error([] { return QStringLiteral("The sales list is not a list of maps"); }, kTag);
      }
    }
    emit changed();
  }
  if (router && overlay) router->closePopup(*overlay);
}

std::optional<QList<SalesAccountsModel>> RefundController::rowsOf(const pelmo::Json& answer) {
  if (!answer.is_array()) return std::nullopt;
  QList<SalesAccountsModel> rows;
  // Walks the answer from its last element, so the last row becomes `saleRows[0]`.
  for (auto at = answer.rbegin(); at != answer.rend(); ++at) {
    const pelmo::Json& map = *at;
    // Each row is checked alone. Whatever the readers or `asDate` throw skips that row only; e.g.
    // three rows with the middle one lacking "receiptNo" give two rows.
    try {
      if (!map.is_object()) throw ModelError("a row that is not a map");
      SalesAccountsModel row;
      row.receiptNo = json::text(map, "receiptNo");
      row.approvalAmount = json::real(map, "approvalAmount");
      row.approvalDate = json::text(map, "approvalDate");
      asDate(row.approvalDate);  // throws on a text that is no date
      row.isCanceled = json::optFlag(map, "isCanceled");
      row.isOriginalSale = json::optFlag(map, "isOriginalSale");
      row.itemCount = json::optInteger(map, "itemCount").value_or(0);
      row.firstItemName = json::optText(map, "firstItemName");
      row.cardName = json::optText(map, "cardName");
      const std::string receipt = row.receiptNo.toStdString();
      // The code is taken from the first element in forward order with the same receipt number;
      // two rows with receipt "A1" both get the first one's code. No such key gives an empty text.
      for (const pelmo::Json& other : answer) {
        const pelmo::Json* number = other.is_object() ? json::find(other, "receiptNo") : nullptr;
        if (number && number->is_string() && number->get<std::string>() == receipt) {
          const pelmo::Json* code = json::find(other, "paymentMethodCode");
          row.paymentMethodCode = code ? codeText(*code) : QString();
          break;
        }
      }
      rows.push_back(std::move(row));
    } catch (const std::exception& bad) {
      const QString why = QString::fromUtf8(bad.what());
      AppLog::error([why] { return QStringLiteral("Sales row left out: ") + why; }, kTag);
    }
  }
  return rows;
}

void RefundController::cancelPayment(int index) { cancelPaymentTask(index); }

std::optional<int> RefundController::openPaymentPopup(QPointer<RefundController> owner, int index,
                                                      double amount, bool failed, const QString& message) {
  AppRouter* router = globalRouter();
  if (!router) {
    AppLog::error([] { return QStringLiteral("No screen context for the payment popup"); }, kTag);
    return std::nullopt;
  }
  // The retry closes exactly the popup that offered it, then refunds the same row again.
  auto handle = std::make_shared<std::optional<int>>();
  QObject* keeper = owner ? static_cast<QObject*>(owner.data()) : router;
  auto* retry = new PopupAction(
      [owner, handle, index](const QVariant&) {
        // The retry closes its own popup. It refunds the row again only while the page lives,
        // otherwise it only closes.
        if (AppRouter* current = globalRouter(); current && *handle) current->closePopup(**handle);
        if (owner) owner->cancelPayment(index);
      },
      keeper);
  QVariantMap args{{QStringLiteral("isFail"), failed},
                   {QStringLiteral("amount"), amount},
                   {QStringLiteral("failTitle"), AppIntl::text(QStringLiteral("refundError"))},
                   {QStringLiteral("retryLabel"), AppIntl::text(QStringLiteral("retry"))},
                   {QStringLiteral("retryAction"), QVariant::fromValue<QObject*>(retry)}};
  // The message goes only into the failed form.
  if (failed) args.insert(QStringLiteral("failMessage"), message);
  *handle = router->openPopup(QString::fromLatin1(kPaymentPopup), args, true);
  return *handle;
}

QCoro::Task<> RefundController::cancelPaymentTask(int index) {
  // Refused while this page's refund or any other page's refund still holds its record; the user
  // gets a log line, no popup.
  if (refund_ || !runningRefund().expired()) {
    AppLog::info([] { return QStringLiteral("A refund is running; the press is ignored"); }, kTag);
    co_return;
  }
  // The index is checked against the current rows, which a search may have replaced since the
  // press.
  if (index < 0 || index >= saleRows.size()) {
    AppLog::error([index] { return QStringLiteral("No sales row %1 to refund").arg(index); }, kTag);
    co_return;
  }
  // Copied, so a search that replaces `saleRows` during the awaits below leaves this refund's
  // receipt and amount unchanged.
  const SalesAccountsModel row = saleRows[index];
  auto refund = std::make_shared<Refund>();
  refund->index = index;
  refund->amount = row.approvalAmount;
  refund->owner = this;
  refund->listener = std::make_unique<QObject>();
  refund_ = refund;
  runningRefund() = refund;
  emit changed();

  // After the page went, only the refund's own state is used below: never `this`.
  std::weak_ptr<Refund> weak = refund;
  Container::global().get<EngineApi>().listen(
      QStringLiteral("PAY"), refund->listener.get(), [weak](const pelmo::Json& event) {
        // The weak capture keeps the subscription from holding the record alive. Once the record
        // is gone, events are dropped; a locked copy keeps it alive while `onPayEvent` runs.
        if (std::shared_ptr<Refund> running = weak.lock()) onPayEvent(running, event);
      });

  Store& store = Container::global().get<Store>();
  pelmo::Json params = {{"receiptNo", row.receiptNo.toStdString()},
                        {"amount", static_cast<double>(row.approvalAmount)}};
  const PelmoApiRes answer =
      co_await runPelmoApi(store, QStringLiteral("tender.cancelPayment"), std::move(params));
  // Set before anything else, so an `onPayEvent` still in its 200 ms wait stops at its next check.
  // Dropping the listener ends the "PAY" subscription tied to it.
  refund->ended = true;
  refund->listener.reset();

  if (answer.isSuccess) {
    const pelmo::Json content = answer.value.value_or(pelmo::Json());
    const pelmo::Json* receipt = content.is_object() ? json::find(content, "receiptNo") : nullptr;
    // The receipt number comes from the cancellation's answer; when it is missing, the print is
    // asked with null.
    pelmo::Json print = {{"receiptNo", receipt ? *receipt : pelmo::Json()}};
    co_await runPelmoApi(store, QStringLiteral("device.printReceipt"), std::move(print));
    AppRouter* router = globalRouter();
    // The waiting popup is closed by the handle `onPayEvent` stored, if a showPage event opened
    // one.
    if (router && refund->waitingPopup) router->closePopup(*refund->waitingPopup);
    if (RefundController* owner = refund->owner.data(); owner != nullptr) {
      // Cleared at once, before the reload's answer arrives.
      owner->selectedIndex = -1;
      owner->fetchSales();
    } else if (router) {
      router->openPopup(QStringLiteral("ErrorPopup"),
                        {{QStringLiteral("title"), AppIntl::text(QStringLiteral("cancelProcess"))},
                         {QStringLiteral("message"), AppIntl::text(QStringLiteral("paymentCanceled"))}},
                        true);
    }
  } else {
    // The failure takes the waiting popup's place.
    AppRouter* router = globalRouter();
    if (router && refund->waitingPopup) router->closePopup(*refund->waitingPopup);
    // The failed form takes the waiting popup's place; its retry presses `cancelPayment` again on
    // the owner, if any.
    openPaymentPopup(refund->owner, index, refund->amount, true, answer.error.resMsg);
  }
  // Only a live page is told. The record stops counting as running once this coroutine and any
  // pending `onPayEvent` release it.
  if (RefundController* owner = refund->owner) {
    owner->refund_.reset();
    emit owner->changed();
  }
}

QCoro::Task<> RefundController::onPayEvent(std::shared_ptr<Refund> refund, pelmo::Json event) {
  // Only the masked form of the event is printed.
  std::cout << "PAY EVENT : " << shown(pelmo::CallLog::masked(event)) << std::endl;
  const pelmo::Json* type = event.is_object() ? json::find(event, "type") : nullptr;
  // Only "showPage" events act; every other PAY event is just logged above.
  if (!type || *type != "showPage") co_return;
  // A showPage after the cancellation answered is ignored.
  if (refund->ended) {
    AppLog::info([] { return QStringLiteral("No refund runs; the terminal page is ignored"); }, kTag);
    co_return;
  }
  if (auto sound = Container::global().find<SoundController>()) {
    sound->startInsertCard(kTag);
  } else {
    AppLog::error([] { return QStringLiteral("No sound controller for the insert-card prompt"); }, kTag);
  }
  if (!refund->ended) {
    AppRouter* router = globalRouter();
    // An earlier waiting popup is closed first, so each refund keeps one waiting popup, and the
    // stored handle is the one `cancelPaymentTask` closes.
    if (router && refund->waitingPopup) router->closePopup(*refund->waitingPopup);
    refund->waitingPopup = openPaymentPopup(refund->owner, refund->index, refund->amount, false, {});
  }
  std::shared_ptr<AppTimers> timers = appTimers();
  co_await timers->sleep(std::chrono::milliseconds(200));
  // The cancellation may have answered during the wait; then the terminal step is not sent.
  if (refund->ended) co_return;
  pelmo::Json params = pelmo::Json::object();
  // Always sends the five keys, missing ones as null; e.g. {"type":"showPage","amount":5000} sends
  // amount 5000 and null price, taxExempt, tax and cancel.
  for (const char* key : {"amount", "price", "taxExempt", "tax", "cancel"}) {
    const pelmo::Json* value = json::find(event, key);
    params[key] = value ? *value : pelmo::Json();
  }
  Store& store = Container::global().get<Store>();
  co_await runPelmoApi(store, QStringLiteral("tender.processPayment"), std::move(params));
}

void RefundController::reissueReceipt(int index) { reissueReceiptTask(index); }

QCoro::Task<> RefundController::reissueReceiptTask(int index) {
  if (index < 0 || index >= saleRows.size()) {
    AppLog::error([index] { return QStringLiteral("No sales row %1 to reprint").arg(index); }, kTag);
    co_return;
  }
  // Copied before the first await. After it, the coroutine uses only static calls, so it runs on
  // even when the page goes.
  const QString receiptNo = saleRows[index].receiptNo;
  RunPelmoApi::showLoading();
  Store& store = Container::global().get<Store>();
  pelmo::Json params = {{"receiptNo", receiptNo.toStdString()}};
  co_await runPelmoApi(store, QStringLiteral("device.printReceipt"), std::move(params));
  // The loading popup closes after the print's answer, whatever that answer is.
  co_await RunPelmoApi::closeLoading();
}

QVariantMap RefundController::rowValue(const SalesAccountsModel& row) {
  QString date;
  try {
    // `date()` throws `ModelError` on a bad approval date; such a row shows an empty date instead
    // of failing the whole list.
    date = row.date();
  } catch (const ModelError&) {
    // Rows read from the engine were checked; one made otherwise shows no date.
  }
  return {{QStringLiteral("receiptNo"), row.receiptNo},
          {QStringLiteral("isCanceled"), row.isCanceled},
          {QStringLiteral("approvalDate"), row.approvalDate},
          {QStringLiteral("approvalAmount"), row.approvalAmount},
          {QStringLiteral("paymentMethodCode"), row.paymentMethodCode},
          {QStringLiteral("isOriginalSale"), row.isOriginalSale},
          {QStringLiteral("itemCount"), row.itemCount},
          {QStringLiteral("firstItemName"), row.firstItemName},
          {QStringLiteral("cardName"), row.cardName},
          {QStringLiteral("date"), date}};
}

QVariantList RefundController::saleRowsValue() const {
  // Builds new maps on every read of the property.
  QVariantList rows;
  rows.reserve(saleRows.size());
  for (const SalesAccountsModel& row : saleRows) rows.append(rowValue(row));
  return rows;
}

void RefundController::setSearchByDate(bool byDate) {
  // Each setter emits only on a real change, so writing the same value emits nothing.
  if (isSearchByDate == byDate) return;
  isSearchByDate = byDate;
  emit changed();
}

void RefundController::setKeyboardOpen(bool open) {
  if (isKeyboardOpen == open) return;
  isKeyboardOpen = open;
  emit changed();
}

void RefundController::setSelectedIndex(int index) {
  if (selectedIndex == index) return;
  selectedIndex = index;
  emit changed();
}

}  // namespace kiosk
