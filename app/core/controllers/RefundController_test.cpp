// The returns page's controller on a scripted engine and the manual clock: the search, the
// card refund with its terminal events and popups, and the receipt reprint.
#include "controllers/RefundController.h"

#include <gtest/gtest.h>

#include "controllers/SoundController.h"
#include "nav/PopupAction.h"
#include "testing/AppFixture.h"
#include "testing/TestPeers.h"

namespace kiosk {
namespace {

using namespace kiosk::testing;
using namespace std::chrono_literals;

// Builds one sales-account row as the engine lists it. Only the receipt, amount and payment code
// vary, and the code may be a number, as row R2's 7 shows. The 14-digit approvalDate is what the
// page shows as 2026.12.13 10:15:00.
pelmo::Json payment(const char* receiptNo, double amount, pelmo::Json code = "CARD01") {
  return {{"salesAccountId", "A"},     {"receiptNo", receiptNo},      {"approvalAmount", amount},
          {"approvalDate", "20261213101500"}, {"isCanceled", false}, {"isOriginalSale", false},
          {"itemCount", 2},            {"firstItemName", "Latte"},   {"cardName", "VISA"},
          {"paymentMethodCode", code}};
}

// The terminal's showPage event for a card refund. The processPayment request checked later
// carries its amount, price, taxExempt, tax and cancel fields, but not type or method.
pelmo::Json showPage() {
  return {{"type", "showPage"}, {"cancel", true}, {"method", "CARD"}, {"amount", 4500},
          {"price", 4091},      {"taxExempt", 0}, {"tax", 409}};
}

class RefundControllerTest : public ::testing::Test {
 protected:
  // Puts this fixture's admin and sound controllers into the global container so the controller
  // under test finds them. Also turns logging on so logLines has lines to count.
  void SetUp() override {
    Container::global().put<AdminController>(admin);
    Container::global().put<SoundController>(sound);
    AppLog::setEnabled(true);
  }
  void TearDown() override { AppLog::setEnabled(false); }

  // A controller whose page shows the rows of the answer (the engine's order).
  std::unique_ptr<RefundController> pageWith(pelmo::Json rows) {
    auto refund = std::make_unique<RefundController>();
    // Half past midnight on 1 March pins the default search range across a month boundary:
    // yesterday is 20260228 and today is 20260301.
    refund->clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(0, 30)); };
    // The listing answer is set before onReady, whose first search uses it. settle lets that
    // search finish, so saleRows is filled on return.
    app.engine.replace("tender.listSalesAccounts", ok(std::move(rows)));
    refund->onReady();
    app.settle();
    return refund;
  }
  void type(RefundController& refund, const QString& digits) {
    // One key press per character, so the keyboard's own length limit applies.
    for (QChar c : digits) refund.searchKeyboard->onCharPress(QString(c));
  }
  // Runs queued work without moving the clock.
  static void spin() {
    for (int n = 0; n < 20; ++n) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  std::optional<AppRouter::Entry> popup(const QString& component) const {
    for (const auto& entry : app.router.entries()) {
      if (entry.component == component) return entry;
    }
    return std::nullopt;
  }
  // Counts log lines by prefix; it depends on AppLog being enabled in SetUp.
  int logLines(const QString& start) const {
    int n = 0;
    for (const auto& line : app.logs) n += line.text.startsWith(start) ? 1 : 0;
    return n;
  }

  AppFixture app;
  // Declared before sound, which keeps a reference to it. Members are destroyed in reverse order,
  // so the admin outlives the sound controller.
  std::shared_ptr<AdminController> admin = std::make_shared<AdminController>();
  std::shared_ptr<RecordingAudioPlayer> player = std::make_shared<RecordingAudioPlayer>();
  std::shared_ptr<SoundController> sound = std::make_shared<SoundController>(player, *admin);
};

// Empty input searches yesterday to today in either mode. By date, 20241332 is sent as typed but
// shown as 2025-02-01: month 13 rolls into January 2025 and day 32 into 1 February. 20240000 rolls
// back to December 2023, and day 0 to 30 November. By number, eight digits go out as receiptNo yet
// are still shown as a date, while four digits are not.
TEST_F(RefundControllerTest, TheEntryDecidesWhatIsAskedAndWhichDateIsShown) {
  struct Case {
    const char* name;
    QString typed;
    bool byDate;
    pelmo::Json params;
    QString dateText;
  };
  const Case cases[] = {
      {"empty by number: yesterday and today", "", false,
       {{"startDate", "20260228"}, {"endDate", "20260301"}}, ""},
      {"empty by date: the same", "", true, {{"startDate", "20260228"}, {"endDate", "20260301"}}, ""},
      {"a date", "20240315", true, {{"startDate", "20240315"}, {"endDate", "20240315"}}, "2024-03-15"},
      {"8 digits by number", "20240315", false, {{"receiptNo", "20240315"}}, "2024-03-15"},
      {"impossible month and day roll over", "20241332", true,
       {{"startDate", "20241332"}, {"endDate", "20241332"}}, "2025-02-01"},
      {"month and day zero roll back", "20240000", true,
       {{"startDate", "20240000"}, {"endDate", "20240000"}}, "2023-11-30"},
      {"part of a number", "0042", false, {{"receiptNo", "0042"}}, ""},
      {"a ninth digit is dropped", "202403159", true,
       {{"startDate", "20240315"}, {"endDate", "20240315"}}, "2024-03-15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto refund = pageWith(pelmo::Json::array());
    // The count after the page's own onReady search, which is also the index of the request
    // fetchSales makes in this case.
    const int before = app.count("tender.listSalesAccounts");
    refund->isSearchByDate = c.byDate;
    type(*refund, c.typed);
    // The ninth-digit case shows the limit: 202403159 is cut to 20240315.
    EXPECT_LE(refund->searchField.size(), 8);
    EXPECT_EQ(refund->searchKeyboard->typedText, refund->searchField);
    refund->fetchSales();
    app.settle();
    EXPECT_EQ(app.paramsOf("tender.listSalesAccounts", before), c.params);
    EXPECT_EQ(refund->searchDateText, c.dateText);
  }
  // The first search of the page is yesterday and today by the local clock.
  EXPECT_EQ(app.paramsOf("tender.listSalesAccounts", 0),
            pelmo::Json({{"startDate", "20260228"}, {"endDate", "20260301"}}));
}

// Of the seven rows, three are dropped with a log line each: the one without receiptNo, the one
// with a text amount and the one with an unparsable date. The four left come reversed: R3, the
// -500 R1, R2, then the 4500 R1. The -500 R1 shows CARD01, the code of the first R1 row in engine
// order, not its own QR02.
TEST_F(RefundControllerTest, RowsComeReversedWithTheFirstCodeOfTheirReceiptAndBadRowsLeftOut) {
  pelmo::Json cash = payment("R3", 3000, "CASH");
  // A null card name and a missing item name become empty text; neither drops the row.
  cash["cardName"] = nullptr;
  cash.erase("firstItemName");
  pelmo::Json noReceipt = payment("R4", 1000);
  noReceipt.erase("receiptNo");
  pelmo::Json textAmount = payment("R5", 1000);
  textAmount["approvalAmount"] = "1000";
  pelmo::Json badDate = payment("R6", 1000);
  badDate["approvalDate"] = "yesterday";
  const pelmo::Json answer = pelmo::Json::array({payment("R1", 4500, "CARD01"), payment("R2", 2000, 7),
                                                 noReceipt, payment("R1", -500, "QR02"), cash,
                                                 textAmount, badDate});
  auto refund = pageWith(answer);

  QStringList receipts, codes;
  for (const SalesAccountsModel& row : refund->saleRows) {
    receipts << row.receiptNo;
    codes << row.paymentMethodCode;
  }
  EXPECT_EQ(receipts, QStringList({"R3", "R1", "R2", "R1"}));
  EXPECT_EQ(codes, QStringList({"CASH", "CARD01", "7", "CARD01"}));
  EXPECT_EQ(refund->saleRows[0].cardName, "");
  EXPECT_EQ(refund->saleRows[0].firstItemName, "");
  EXPECT_EQ(refund->saleRows[1].approvalAmount, -500);
  EXPECT_EQ(logLines("Sales row left out"), 3);
  // Index 2 after the reversal is R2.
  const QVariantMap shown = refund->saleRowsValue().at(2).toMap();
  EXPECT_EQ(shown.value("date").toString(), "2026.12.13 10:15:00");
  EXPECT_EQ(shown.value("itemCount").toInt(), 2);
  EXPECT_TRUE(app.popups().isEmpty());
}

// A failed answer and one without a list keep both rows, while a list of one replaces them. In
// every case the selection holds while the request runs under a non-dismissible overlay. It is
// cleared to -1 once the answer lands.
TEST_F(RefundControllerTest, TheSearchRunsUnderAnOverlayClearsTheSelectionAndAFailureKeepsTheRows) {
  auto refund = pageWith(pelmo::Json::array({payment("R1", 4500), payment("R2", 2000)}));
  struct Case {
    const char* name;
    pelmo::Json answer;
    int rows;
  };
  const Case cases[] = {
      {"failed", failure(500, "db"), 2},
      {"no list", ok(pelmo::Json::object()), 2},
      {"one row", ok(pelmo::Json::array({payment("R9", 100)})), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before each case so the clearing can be seen again.
    refund->selectedIndex = 1;
    app.engine.replace("tender.listSalesAccounts", c.answer);
    // Answers are held until release, so the state while the request is pending can be checked.
    app.engine.holdAnswers();
    refund->fetchSales();  // returns before the answer
    spin();
    EXPECT_EQ(app.popups(), QStringList({"LoadingOverlay"}));
    EXPECT_FALSE(popup("LoadingOverlay")->dismissible);
    EXPECT_TRUE(refund->isSelected());
    app.engine.releaseAnswers();
    app.settle();
    EXPECT_TRUE(app.popups().isEmpty());
    EXPECT_EQ(refund->selectedIndex, -1);
    EXPECT_EQ(refund->saleRows.size(), c.rows);
  }
}

// Index 0 means R1, because the page reverses the engine's order. The cancel request goes out
// first. The terminal's showPage then plays the insert-card prompt, opens the waiting popup and,
// 200 ms later, sends processPayment once. When the cancel answer lands, its receiptNo C-77 is
// printed, the selection clears and the list is searched once more.
TEST_F(RefundControllerTest, ACardRefundPromptsWaitsSendsTheTerminalOnceThenPrintsAndReloads) {
  auto refund = pageWith(pelmo::Json::array({payment("R2", 2000), payment("R1", 4500)}));
  int customerHandler = 0;
  QObject customer;
  // A customer-side listener on the same PAY stream; its count must stay 0 while the refund holds
  // the stream.
  app.engine.listen("PAY", &customer, [&](const pelmo::Json&) { ++customerHandler; });
  refund->selectedIndex = 0;
  app.engine.answer("tender.cancelPayment", ok({{"receiptNo", "C-77"}}));
  app.engine.answer("tender.processPayment", ok());
  app.engine.answer("device.printReceipt", ok());
  app.engine.holdAnswers();

  refund->cancelPayment(0);  // the row of R1: the engine's last
  spin();
  const pelmo::Json cancel = *app.paramsOf("tender.cancelPayment");
  EXPECT_EQ(cancel["receiptNo"], "R1");
  EXPECT_TRUE(cancel["amount"].is_number_float());
  EXPECT_EQ(cancel["amount"].get<double>(), 4500.0);

  app.engine.sendEvent("PAY", showPage());
  spin();
  EXPECT_EQ(customerHandler, 0);  // the refund took the stream over
  EXPECT_EQ(player->played.size(), 1);
  EXPECT_TRUE(player->played.value(0).endsWith("2_insert_card.mp3"));
  const auto waiting = popup("Popupk21vOrderPay");
  ASSERT_TRUE(waiting);
  EXPECT_FALSE(waiting->props.value("isFail").toBool());
  EXPECT_EQ(waiting->props.value("amount").toDouble(), 4500.0);
  EXPECT_EQ(waiting->props.value("failTitle").toString(), "Refund failed.");
  EXPECT_EQ(waiting->props.value("retryLabel").toString(), "Retry");
  EXPECT_TRUE(waiting->dismissible);

  // 199 ms after showPage nothing is sent; the next millisecond reaches the 200 ms delay.
  app.timers->advance(199ms);
  spin();
  EXPECT_EQ(app.count("tender.processPayment"), 0);
  app.timers->advance(1ms);
  spin();
  ASSERT_EQ(app.count("tender.processPayment"), 1);
  EXPECT_EQ(*app.paramsOf("tender.processPayment"),
            pelmo::Json({{"amount", 4500}, {"price", 4091}, {"taxExempt", 0}, {"tax", 409},
                         {"cancel", true}}));
  // Terminal events that arrive later in the exchange. The processPayment count of 1 checked after
  // release shows they send nothing more.
  app.engine.sendEvent("PAY", {{"type", "closePopup"}});
  app.engine.sendEvent("PAY", {{"type", "showPopup"}, {"message", "insert"}});

  // Searches so far, so that exactly one reload after the refund can be checked.
  const int searches = app.count("tender.listSalesAccounts");
  app.engine.releaseAnswers();
  app.settle();
  EXPECT_EQ(*app.paramsOf("device.printReceipt"), pelmo::Json({{"receiptNo", "C-77"}}));
  EXPECT_EQ(refund->selectedIndex, -1);
  EXPECT_EQ(app.count("tender.listSalesAccounts"), searches + 1);
  EXPECT_EQ(app.count("tender.processPayment"), 1);
  EXPECT_FALSE(popup("Popupk21vOrderPay"));
  EXPECT_FALSE(refund->isRefunding());
}

TEST_F(RefundControllerTest, ACashRefundClosesNoRouteAndADoubleTapStartsOneCancellation) {
  auto refund = pageWith(pelmo::Json::array({payment("R1", 4500, "CASH")}));
  // A popup opened above the page, which a cash refund must leave open.
  const int other = app.router.openPopup("SomeUnderlyingPopup");
  app.engine.answer("tender.cancelPayment", ok({{"receiptNo", "C-1"}}));
  app.engine.holdAnswers();
  // A second tap while the first cancellation is pending starts nothing.
  refund->cancelPayment(0);
  refund->cancelPayment(0);
  spin();
  EXPECT_EQ(app.count("tender.cancelPayment"), 1);
  app.engine.releaseAnswers();
  app.settle();
  EXPECT_TRUE(app.router.isOpen(other));  // nothing above the page was popped
  EXPECT_EQ(app.router.currentRouteName(), "HomeRoute");
  // Once done, the next refund may start.
  refund->cancelPayment(0);
  app.settle();
  EXPECT_EQ(app.count("tender.cancelPayment"), 2);
}

// The display reverses the engine's rows, so index 1 is R2 with 2000.
TEST_F(RefundControllerTest, AFailedRefundReplacesTheWaitingPopupAndItsRetryRefundsTheSameRowAgain) {
  auto refund = pageWith(pelmo::Json::array({payment("R2", 2000), payment("R1", 4500)}));
  app.engine.answer("tender.cancelPayment", failure(500, "Card declined"));
  app.engine.holdAnswers();
  refund->cancelPayment(1);
  spin();
  player->failNext = true;  // a failed prompt does not stop the terminal exchange
  app.engine.sendEvent("PAY", showPage());
  spin();
  app.timers->advance(200ms);
  spin();
  EXPECT_EQ(app.count("tender.processPayment"), 1);
  // The message comes from SoundController's startInsertCard, which logs the failed prompt while
  // the terminal exchange goes on.
  EXPECT_EQ(logLines("insert-card prompt failed"), 1);
  const int searches = app.count("tender.listSalesAccounts");
  app.engine.releaseAnswers();
  app.settle();

  // The failed popup replaces the waiting one: it is the only popup left, with the engine's
  // message and the row's amount.
  EXPECT_EQ(app.popups(), QStringList({"Popupk21vOrderPay"}));
  const auto failed = popup("Popupk21vOrderPay");
  EXPECT_TRUE(failed->props.value("isFail").toBool());
  EXPECT_EQ(failed->props.value("failMessage").toString(), "Card declined");
  EXPECT_EQ(failed->props.value("amount").toDouble(), 2000.0);
  EXPECT_EQ(failed->props.value("failTitle").toString(), "Refund failed.");
  EXPECT_EQ(app.count("tender.listSalesAccounts"), searches);  // no reload
  EXPECT_EQ(app.count("device.printReceipt"), 0);

  // Opened above the failed popup, so the retry must close that popup by its key, not the top one.
  const int under = app.router.openPopup("SomeOtherPopup");
  auto* retry = qobject_cast<PopupAction*>(failed->props.value("retryAction").value<QObject*>());
  ASSERT_NE(retry, nullptr);
  // The retry's cancellation now succeeds and prints the new receipt C-2.
  app.engine.replace("tender.cancelPayment", ok({{"receiptNo", "C-2"}}));
  retry->run();
  app.settle();
  EXPECT_FALSE(app.router.isOpen(failed->key));  // exactly the failed popup closed
  EXPECT_TRUE(app.router.isOpen(under));
  EXPECT_EQ(app.count("tender.cancelPayment"), 2);
  EXPECT_EQ(app.paramsOf("tender.cancelPayment", 1)->at("receiptNo"), "R2");
  EXPECT_EQ(*app.paramsOf("device.printReceipt"), pelmo::Json({{"receiptNo", "C-2"}}));
}

// Index 1 is R2 after the reversal. The print runs under LoadingPopup, which closes even when the
// print fails. An index past the rows sends nothing.
TEST_F(RefundControllerTest, AReprintPrintsTheRowsReceiptUnderTheLoadingPopup) {
  auto refund = pageWith(pelmo::Json::array({payment("R2", 2000), payment("R1", 4500)}));
  app.engine.answer("device.printReceipt", failure(404, "Receipt not found"));
  app.engine.holdAnswers();
  refund->reissueReceipt(1);
  spin();
  EXPECT_EQ(app.popups(), QStringList({"LoadingPopup"}));
  app.engine.releaseAnswers();
  app.settle();
  EXPECT_EQ(*app.paramsOf("device.printReceipt"), pelmo::Json({{"receiptNo", "R2"}}));
  EXPECT_TRUE(app.popups().isEmpty());  // the failure is not reported
  refund->reissueReceipt(5);
  app.settle();
  EXPECT_EQ(app.count("device.printReceipt"), 1);
}

}  // namespace
}  // namespace kiosk
