// The vertical returns page's controller: the search entry typed on a numbers-only pad, the
// payments found, and the refund or receipt reprint of the selected payment.
//
// Made by the page (one per page, registered in the container while the page is open);
// `onInit` runs at construction. Refund: the card terminal's "PAY" events are taken over
// from the customer pay flow while a refund runs; one refund at a time in the whole app (a
// press on a new page is ignored while an earlier page's refund runs); the waiting and
// failed payment popups are closed by their handles. Popups and the search overlay go on
// the global navigation context.
//
// A refund outlives its page: the card cancellation is money moving at the terminal, so once
// started it runs to its end whatever page is shown. Its "PAY" listener belongs to the
// refund, not to the controller; the terminal step is sent, the cancellation receipt
// printed and the outcome shown (on the page while it is open, else in a popup over
// whatever is shown; a failure's retry then only closes its popup). Search and reprint
// answers for a destroyed controller are dropped. Qt thread only.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "controllers/Keyboardk21vController.h"
#include "models/MenuModels.h"
#include "pelmo/Json.h"

namespace kiosk {

class RefundController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString searchField READ searchFieldValue NOTIFY changed)
  Q_PROPERTY(bool isSearchByDate READ isSearchByDateValue WRITE setSearchByDate NOTIFY changed)
  Q_PROPERTY(QVariantList saleRows READ saleRowsValue NOTIFY changed)
  Q_PROPERTY(bool isKeyboardOpen READ isKeyboardOpenValue WRITE setKeyboardOpen NOTIFY changed)
  Q_PROPERTY(kiosk::Keyboardk21vController* searchKeyboard READ searchKeyboardObject NOTIFY changed)
  Q_PROPERTY(int selectedIndex READ selectedIndexValue WRITE setSelectedIndex NOTIFY changed)
  Q_PROPERTY(QString searchDateText READ searchDateTextValue NOTIFY changed)
  Q_PROPERTY(bool isSelected READ isSelected NOTIFY changed)
  Q_PROPERTY(bool isRefunding READ isRefunding NOTIFY changed)

 public:
  // The popup component of the card payment (waiting and failed forms) and of the dimming
  // overlay of a search.
  static constexpr const char* kPaymentPopup = "Popupk21vOrderPay";
  static constexpr const char* kSearchOverlay = "LoadingOverlay";

  explicit RefundController(QObject* parent = nullptr);
  ~RefundController() override;

  QString searchField;
  bool isSearchByDate = false;
  QList<SalesAccountsModel> saleRows;
  bool isKeyboardOpen = false;
  Keyboardk21vController* searchKeyboard = nullptr;
  int selectedIndex = -1;
  QString searchDateText;
  // The PC's local clock (tests set their own).
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

  // Replaces the search keyboard with the numbers-only pad that feeds `searchField`.
  Q_INVOKABLE void onInit();
  // The page is on screen: the first search.
  Q_INVOKABLE void onReady();
  bool isSelected() const { return selectedIndex != -1; }
  bool isRefunding() const { return refund_ != nullptr; }

  // Starts the search under the overlay and returns; see `searchDateText` and `saleRows`.
  Q_INVOKABLE void fetchSales();
  // Refunds the payment of the row, started without waiting; see `cancelPaymentTask`.
  Q_INVOKABLE void cancelPayment(int index);
  QCoro::Task<> cancelPaymentTask(int index);
  // Prints the row's receipt again under the loading popup, started without waiting.
  Q_INVOKABLE void reissueReceipt(int index);
  QCoro::Task<> reissueReceiptTask(int index);

  // The keyboard's update callback: keeps at most 8 characters in the entry and the pad.
  void _onUpdate();

  // One row of "tender.listSalesAccounts" as the page reads it (the row's fields and `date`).
  static QVariantMap rowValue(const SalesAccountsModel& row);
  // The rows of an answer in reverse order; rows without a usable receipt number, amount or
  // approval date are left out with a log line each. Nullopt when the answer is no list.
  static std::optional<QList<SalesAccountsModel>> rowsOf(const pelmo::Json& answer);
  // An 8-digit entry as a calendar date "yyyy-MM-dd", a month or day beyond its range rolled
  // over; nullopt when it is not 8 digits.
  static std::optional<QString> entryDate(const QString& entry);

  QString searchFieldValue() const { return searchField; }
  bool isSearchByDateValue() const { return isSearchByDate; }
  void setSearchByDate(bool byDate);
  QVariantList saleRowsValue() const;
  bool isKeyboardOpenValue() const { return isKeyboardOpen; }
  void setKeyboardOpen(bool open);
  Keyboardk21vController* searchKeyboardObject() const { return searchKeyboard; }
  int selectedIndexValue() const { return selectedIndex; }
  void setSelectedIndex(int index);
  QString searchDateTextValue() const { return searchDateText; }

 signals:
  void changed();

 private:
  struct Refund {
    int index = -1;
    double amount = 0;
    std::optional<int> waitingPopup;
    bool ended = false;
    QPointer<RefundController> owner;  // null once the page went
    std::unique_ptr<QObject> listener;  // the "PAY" listener's life; reset at the end
  };
  QCoro::Task<> runSearch(pelmo::Json params, std::optional<int> overlay);
  static QCoro::Task<> onPayEvent(std::shared_ptr<Refund> refund, pelmo::Json event);
  // Opens the payment popup in its waiting or failed form; its handle, none without a
  // context. The failed form's retry refunds the row again through the owner, or only
  // closes the popup when there is none.
  static std::optional<int> openPaymentPopup(QPointer<RefundController> owner, int index, double amount,
                                             bool failed, const QString& message);

  std::shared_ptr<Refund> refund_;
};

}  // namespace kiosk
