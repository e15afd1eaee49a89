/*
 * Tests the report domain. The three figure queries are called directly through Report::invoke,
 * while the cashier-out report goes through the Pelmo facade so that its failures arrive as
 * answers. ReportTest builds its rows with SalesWorld's sales, payments and lines.
 * CashierOutReportTest also installs a RecordingPrinter and registers a Report as the "report"
 * domain for its lifetime. The cases cover counting rules, bound parameters, shift figures, the
 * printed map, and failures in printing and in the daily-report update.
 */
#include "store/Report.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/testing/SalesWorld.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "Util/ProcessValues.h"
#include "pelmo/ApiException.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"
#include "Database/BusinessLogic/ReportBL.h"

namespace pelmo::store {
namespace {

using namespace std::chrono_literals;

class ReportTest : public testing::SalesWorld {
 protected:
  // This takes the Json alternative of the Answer, so it only suits methods that answer at once.
  // It checks the 200 code before handing back the content.
  Json content(const std::string& method, const Json& params = Json::object()) {
    Json answer = std::get<Json>(report_.invoke(method, params));
    EXPECT_EQ(answer["common"]["resCode"], 200);
    return answer["content"];
  }
  // Any exception becomes its answer code through ApiException::from, and a call that returns
  // normally counts as 200.
  std::int64_t failure(const std::string& method, const Json& params) {
    try {
      report_.invoke(method, params);
    } catch (...) {
      return ApiException::from(std::current_exception()).resCode();
    }
    return 200;
  }
  // Inserts a sale of 100 with the given cancel type and link, for the counting cases.
  Sale cancelled(std::int64_t number, std::optional<std::string> type,
                 std::optional<std::string> link) {
    Sale row = sale(number, 100);
    row.cancelTypeCode = std::move(type);
    row.cancelLink = std::move(link);
    db_->salesHistoryDao().insertOne(row);
    return row;
  }
  void group(const std::string& id, const std::string& name) {
    entity::ItemGroup row;
    row.itemGroupId = id;
    row.itemGroupName = name;
    db_->itemGroupDao().insertOne(row);
  }

  Report report_;
};

TEST_F(ReportTest, AmountsCountOrdinarySalesAndRefunds) {
  struct Case {
    std::optional<std::string> type;
    std::optional<std::string> link;
    int sales;
    int refunds;
  };
  // Each case is measured as the change in counts around one inserted row, so rows from earlier
  // cases do not disturb it. An empty type counts as a sale, like a missing one, and 'V' counts as
  // both a sale and a refund.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, 1, 0},  // an ordinary sale
      {"R", std::nullopt, 0, 1},
      {"R", "20260305_1", 1, 0},
      {"V", std::nullopt, 1, 1},
      {"", std::nullopt, 1, 0},
  };
  std::int64_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type.value_or("null"));
    Json before = content("summarizeAmounts");
    cancelled(++number, c.type, c.link);
    Json after = content("summarizeAmounts");
    EXPECT_EQ(after["salesCount"].get<int>() - before["salesCount"].get<int>(), c.sales);
    EXPECT_EQ(after["refundCount"].get<int>() - before["refundCount"].get<int>(), c.refunds);
  }
  // The payment marked STAT_CD '99' is left out, so only 5000 and the absolute 2000 remain.
  Sale owner = sale(99, 0);
  salePayment(owner, 1, 5000, 0, "002", "1");
  salePayment(owner, 2, -2000, 0, "002", "5");
  Payment gone = salePayment(owner, 3, 700, 0, "002", "1");
  gone.stateCode = "99";
  db_->salesAccountHistoryDao().insertOne(gone);
  Json amounts = content("summarizeAmounts", {{"startDate", "20260305"}, {"endDate", "20260305"}});
  EXPECT_EQ(amounts["salesAmount"], 5000.0);
  EXPECT_EQ(amounts["refundAmount"], 2000.0);
  // Another day's range sees none of it.
  Json empty = content("summarizeAmounts", {{"startDate", "20260304"}, {"endDate", "20260304"}});
  EXPECT_EQ(empty["salesCount"], 0);
  EXPECT_EQ(empty["salesAmount"], 0.0);
  // A dashed date or a non-date text fails with 500, as does a number given where a text is
  // expected.
  for (const char* date : {"2026-03-05", "x"})
    EXPECT_EQ(failure("summarizeAmounts", {{"startDate", date}}), 500) << date;
  EXPECT_EQ(failure("summarizeAmounts", {{"startDate", 20260305}}), 500);
  // An unknown method name answers 501.
  EXPECT_EQ(failure("cashierOutReportX", {}), 501);
}

TEST_F(ReportTest, ItemSummariesFollowTheCancelFilterAndBindGroupIds) {
  // The quote in the group id passes through unharmed because the id is bound rather than written
  // into the query.
  group("G'1", "Quoted");
  auto item = *db_->itemDao().findById("TI");
  item.itemGroupId = "G'1";
  db_->itemDao().insertOne(item);
  Sale owner = sale(1, 0);
  // The first two lines give a quantity of 2 and an amount of 22000 on the sales side. The third
  // line appears only with isSales false, at its absolute amount of 11000.
  saleLine(owner, 1, 11000);
  saleLine(owner, 2, 11000);
  saleLine(owner, 3, -11000, 2);

  Json groups = content("summarizeByItemGroups");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]["itemGroupId"], "G'1");
  EXPECT_EQ(groups[0]["totalQty"], 2.0);
  EXPECT_EQ(groups[0]["totalAmount"], 22000.0);
  Json cancels = content("summarizeByItemGroups", {{"isSales", false}});
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0]["totalAmount"], 11000.0);

  struct Case {
    Json params;
    std::size_t rows;
  };
  // A quoted text that would widen the match if it were written into the SQL matches nothing.
  // Without a group id, items of every group appear.
  const std::vector<Case> cases = {
      {{{"itemGroupId", "G'1"}}, 1},
      {{{"itemGroupId", "G' OR '1'='1"}}, 0},
      {{{"itemGroupId", "none"}}, 0},
      {Json::object(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Json items = content("summarizeByItems", c.params);
    ASSERT_EQ(items.size(), c.rows);
    if (c.rows) {
      EXPECT_EQ(items[0]["itemId"], "TI");
      EXPECT_EQ(items[0]["totalQty"], 2.0);
      EXPECT_TRUE(items[0].contains("imageUri"));
    }
  }
  // A text given for the isSales flag fails with 500.
  EXPECT_EQ(failure("summarizeByItems", {{"isSales", "yes"}}), 500);
}

}  // namespace
}  // namespace pelmo::store

namespace pelmo::store {
namespace {

// Keeps each print map it receives, or throws when fail is set, standing for an offline printer.
class RecordingPrinter : public CashierOutPrinter {
 public:
  asio::awaitable<void> printFinishBusiness(Json printMap) override {
    if (fail) throw std::runtime_error("printer offline");
    printed.push_back(std::move(printMap));
    co_return;
  }
  std::vector<Json> printed;
  bool fail = false;
};

class CashierOutReportTest : public ReportTest {
 protected:
  // The previous printer is kept and restored on destruction, and cashierInEmployeeId is cleared
  // so that later tests do not see this test's cashier.
  CashierOutReportTest() { previous_ = setCashierOutPrinter(printer_); }
  ~CashierOutReportTest() override {
    setCashierOutPrinter(previous_);
    cashierInEmployeeId.reset();
  }
  // Through the facade, which turns a failure into its answer.
  Json call(const Json& params = Json::object()) {
    return pelmo::testing::answerOf([&] { return Pelmo::invoke("report.cashierOutReport", params); });
  }
  // Adds the 'PAY' basic-data group and one method item, which the payment queries' joins need
  // before a line can count.
  void payMethod(const std::string& id, const std::string& codeName, const std::string& name) {
    entity::BasicData group;
    group.basicDataId = "PAYGROUP";
    group.basicDataCodeName = "PAY";
    BaseBL::basicDataDao().insertOne(group);
    entity::BasicDataItem item;
    item.basicDataItemId = id;
    item.basicDataId = "PAYGROUP";
    item.basicDataItemCodeName = codeName;
    item.basicDataItemName = name;
    BaseBL::basicDataItemDao().insertOne(item);
  }
  std::shared_ptr<RecordingPrinter> printer_ = std::make_shared<RecordingPrinter>();
  std::shared_ptr<CashierOutPrinter> previous_;
  // Registers the Report as the "report" domain for the test's lifetime, so that facade calls
  // reach it.
  pelmo::testing::ScopedDomain domain_{"report", std::make_shared<Report>()};
};

TEST_F(CashierOutReportTest, AnswersAndPrintsTheShiftsFigures) {
  // Before any shift is open, the report answers 400 and prints nothing.
  Json none = call();
  EXPECT_EQ(none["common"]["resCode"], 400);
  EXPECT_EQ(none["common"]["resMessage"], "Already cashier out");
  EXPECT_TRUE(printer_->printed.empty());

  using Type = CashierBL_CASHDRAWLOG;
  BillCountList bills(13, "0");
  // Opens a shift with a reserve of 10000, then logs pay-ins of 5000 and 2000 and a withdrawal of
  // 1500. This gives cash in of 7000, cash out of -1500 and a settlement of 15500.
  ASSERT_TRUE(CashierBL::instance().cashierInProcess("01", bills, Type::CASHDRAWLOG_INPUTTYPE_RESERVE,
                                                     10000, kTerminalId));
  auto& cashier = CashierBL::instance();
  cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_PAYMENT, 5000, "", "7001", "01", kTerminalId,
                         std::nullopt);
  cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_PAYMENT, 2000, "", "7001", "01", kTerminalId,
                         std::nullopt);
  cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_WITHDRAW, 1500, "", "7002", "01", kTerminalId,
                         std::nullopt);

  Json empty = call()["content"];
  // Today's daily report was brought up to date first.
  auto daily = ReportBL::instance().getDailyReportHistory(kDay);
  ASSERT_TRUE(daily);
  EXPECT_EQ(daily->cashDepositTotalAmount, 7000);
  EXPECT_EQ(ReportBL::instance().getDailyReportHistoryPayments(kDay).size(), 35u);
  EXPECT_EQ(empty["saleAmount"], 0.0);
  EXPECT_TRUE(empty["paymentMethodTotal"].empty());
  EXPECT_EQ(empty["cashInSum"], 7000.0);
  EXPECT_EQ(empty["cashOutSum"], -1500.0);
  EXPECT_EQ(empty["cashSum"], 5500.0);
  EXPECT_EQ(empty["total"], 5500.0);
  EXPECT_EQ(empty["cashInCountSum"], 2);
  EXPECT_EQ(empty["cashOutCountSum"], 1);
  EXPECT_EQ(empty["beginningBalance"], 10000.0);
  EXPECT_EQ(empty["settlementAmount"], 15500.0);
  EXPECT_EQ(empty["openDatetime"], "2026/03/05 10:20");
  EXPECT_TRUE(empty["batchId"].is_null());
  const std::vector<std::string> keys = {
      "saleAmount",   "saleCancelPayment", "saleRefundAmount", "purchaseAmount",
      "purchaseCancelAmount", "paymentMethodTotal", "employeeName", "storeName",
      "businessRegistrationNumber", "posName", "openDatetime", "closeDatetime",
      "beginningBalance", "cashInSum", "cashOutSum", "cashSum", "total", "cashInCountSum",
      "cashOutCountSum", "settlementAmount", "batchId"};
  std::vector<std::string> order;
  for (const auto& [key, value] : empty.items()) order.push_back(key);
  EXPECT_EQ(order, keys);
  ASSERT_EQ(printer_->printed.size(), 1u);
  // With no payment lines, the total query still yields one row with a count of 0 and a null sum.
  const Json& totalRows = printer_->printed[0]["getCashierOutPaymentMethodTotal1"];
  ASSERT_EQ(totalRows.size(), 1u);
  EXPECT_EQ(totalRows[0]["approvalCount"], 0);
  EXPECT_TRUE(totalRows[0]["approvalAmount"].is_null());

  payMethod("PM-CARD", "400", "Card");
  Sale owner = sale(7, 0);
  // A payment of 3000 and a cancelled one of -1000 give the sale and cancel figures and a sumCount
  // of 2 under one method.
  Payment paid = salePayment(owner, 1, 3000, 0, "400", "1");
  paid.paymentMethodCode = "PM-CARD";
  paid.notInSalesYn = false;
  paid.cardCompanyName = "Visa";
  db_->salesAccountHistoryDao().insertOne(paid);
  Payment voided = salePayment(owner, 2, -1000, 0, "400", "2");
  voided.paymentMethodCode = "PM-CARD";
  voided.notInSalesYn = false;
  voided.cardCompanyName = "Visa";
  db_->salesAccountHistoryDao().insertOne(voided);

  Json figures = call()["content"];
  EXPECT_EQ(figures["saleAmount"], 3000.0);
  EXPECT_EQ(figures["saleCancelPayment"], -1000.0);
  ASSERT_EQ(figures["paymentMethodTotal"].size(), 1u);
  EXPECT_EQ(figures["paymentMethodTotal"][0]["paymentMethodName"], "Card");
  EXPECT_EQ(figures["paymentMethodTotal"][0]["sumCount"], 2);
  const Json& cards = printer_->printed.back()["getCashierOutPaymentMethodTotal3"];
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0]["paymentMethodName"], "Card - Visa");

  // A throwing printer fails the call with 500 and the printer's message.
  printer_->fail = true;
  Json failed = call();
  EXPECT_EQ(failed["common"]["resCode"], 500);
  EXPECT_EQ(failed["common"]["resMessage"], "printer offline");

  // A daily report that cannot be brought up to date fails the report with its reason.
  printer_->fail = false;
  // A trigger that aborts every update of the daily report table makes the update step throw, and
  // the answer carries the trigger's message.
  db_->database().exec(
      "CREATE TRIGGER refuse BEFORE UPDATE ON BI1_DAILY_RPT_HIS BEGIN "
      "SELECT RAISE(ABORT, 'report table locked'); END");
  Json stale = call();
  EXPECT_EQ(stale["common"]["resCode"], 500);
  EXPECT_NE(stale["common"]["resMessage"].get<std::string>().find("report table locked"),
            std::string::npos);
}

}  // namespace
}  // namespace pelmo::store
