// What each tender command leaves behind, against the terminal simulator through the
// engine's own platform: the running transaction's marker, whether the order can be paid
// again, and what the sales list shows; and the refusals of voids and refunds that would
// give back money the sale no longer holds.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Util/MyPrefs.h"
#include "payment/testing/LoopbackHttp.h"
#include "pelmo/FacadeTesting.h"
#include "tender/testing/TenderWorld.h"

namespace pelmo::tender {
namespace {

using testing::Answer;
using testing::onEngine;

constexpr double kOrderTotal = 16000;  // "TI" 11,000 and "TF" 5,000

class TenderOutcomeTest : public testing::TenderWorld {
 protected:
  TenderOutcomeTest() {
    BuildConfig::IS_ZUVRA = true;  // the kiosk: nothing prints
    // Unless a row queues another script, the terminal approves.
    payments().sim.SetDefaultScript(std::string("set:0091=") +
                                    testing::TestPayPlatform::kCardNumber +
                                    " ack reply read dle hold");
  }

  std::string marker() {
    return onEngine([] { return MyPrefs::instance().transactionNo(); });
  }
  int requests() { return payments().sim.Connections(); }

  Answer payInFull(const OrderCheck& check) { return pay(check, "PM-CARD", kOrderTotal); }

  // The ids of the sales made from the order (their check link is its id without "_").
  std::set<std::string> salesOf(const OrderCheck& check) {
    std::string link = *check.orderHistory->id;
    std::erase(link, '_');
    return onEngine([&] {
      std::set<std::string> ids;
      auto rows = db_->database().prepare("SELECT ID FROM SL1_SLS_HIS WHERE CHECK_LINK = ?1");
      rows->bindText(1, link);
      while (rows->step()) ids.emplace(rows->columnText(0));
      return ids;
    });
  }
  // The sum of what the sales list shows for the order's sales.
  double listed(const OrderCheck& check) {
    const std::set<std::string> ids = salesOf(check);
    const Answer list = call("tender.listSales", {{"startDate", kDay}, {"endDate", kDay}});
    EXPECT_EQ(list.code, 200) << list.message;
    double total = 0;
    for (const Json& entry : list.content)
      if (ids.count(entry["salesId"].get<std::string>())) total += entry["totalAmount"].get<double>();
    return total;
  }
  // The id of the line of `itemId` in the sale.
  std::string lineOf(const std::string& salesId, const std::string& itemId) {
    const Answer detail = call("tender.getSaleDetails", {{"salesId", salesId}});
    for (const Json& line : detail.content["salesItems"])
      if (line["itemId"] == itemId) return line["salesItemId"];
    ADD_FAILURE() << "no line of " << itemId << " in " << salesId;
    return "";
  }

  // Every row of the tables a tender command may write, as text: equal before and after
  // means no row was added, changed or removed.
  std::string snapshot() {
    testing::drainEngine();
    return onEngine([&] {
      std::string text;
      for (const char* table :
           {"SL1_SLS_HIS", "SL1_SLS_HIS_ITM", "SL1_SLS_HIS_DC", "SL1_SLS_ACC_HIS",
            "SL1_SLS_ACC_HIS_DTL", "BI1_CDRW_CASH_IO_HIS", "BI1_CSHR_BNK_HIS", "OD1_ODR_HIS",
            "OD1_ODR_HIS_ITM", "PA1_APPR_MASTER", "PA1_APPR_SRLOG"}) {
        auto rows = db_->database().prepare(std::string("SELECT * FROM ") + table);
        text += std::string(table) + "\n";
        while (rows->step()) {
          for (int column = 0; column < rows->columnCount(); ++column)
            text += std::string(rows->columnText(column)) + "|";
          text += "\n";
        }
      }
      return text;
    });
  }
};

// One command per row on a fresh order of 16,000, then a second full payment of the same
// order. A refunded sale stays in the sales list beside its refund sale, which the list
// leaves out.
TEST_F(TenderOutcomeTest, EachCommandLeavesTheMarkerThePayAgainAndTheSalesListItShould) {
  useInProcessPlatform();
  auto paid = [this](const OrderCheck& check) {
    const Answer answer = payInFull(check);
    EXPECT_EQ(answer.code, 200) << answer.message;
    return answer;
  };
  struct Row {
    const char* name;
    std::function<Answer(const OrderCheck&)> command;
    std::int64_t code;      // of the command
    bool markerGone;        // after the command
    std::int64_t again;     // the answer to a second full payment of the order
    int againRequests;      // terminal requests that second try sent
    double listed;          // the sales list's total for the order after it
  };
  const std::vector<Row> rows = {
      {"approval", [&](const OrderCheck& check) { return payInFull(check); }, 200, true, 400, 0,
       kOrderTotal},
      {"refusal",
       [&](const OrderCheck& check) {
         payments().sim.QueueScript("set:0073=05 set:0101=DECLINED ack reply read dle hold");
         return payInFull(check);
       },
       500, true, 200, 1, kOrderTotal},
      {"time-out, no answer",
       [&](const OrderCheck& check) {
         payments().sim.QueueScript("hold");
         return payInFull(check);
       },
       500, false, 200, 1, kOrderTotal},
      {"void",
       [&](const OrderCheck& check) {
         const Answer sale = paid(check);
         return call("tender.cancelPayment",
                     {{"receiptNo", sale.content["receiptNo"]}, {"amount", kOrderTotal}});
       },
       200, true, 200, 1, kOrderTotal},
      {"partial refund",
       [&](const OrderCheck& check) {
         const std::string salesId = paid(check).content["salesId"];
         return call("tender.refund", {{"salesId", salesId},
                                       {"items", {lineOf(salesId, "TF")}},
                                       {"amount", 5000}});
       },
       200, true, 400, 0, kOrderTotal},
      {"whole refund",
       [&](const OrderCheck& check) {
         const std::string salesId = paid(check).content["salesId"];
         return call("tender.refund", {{"salesId", salesId}, {"amount", kOrderTotal}});
       },
       200, true, 200, 1, 2 * kOrderTotal},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OrderCheck check = order({"TI", "TF"});
    const Answer answer = row.command(check);
    EXPECT_EQ(answer.code, row.code) << answer.message;
    EXPECT_EQ(marker().empty(), row.markerGone) << "the running transaction's marker";

    const int before = requests();
    const Answer again = payInFull(check);
    EXPECT_EQ(again.code, row.again) << again.message;
    if (row.again == 400) {
      EXPECT_EQ(again.message, "Order already paid");
    }
    EXPECT_EQ(requests() - before, row.againRequests);
    EXPECT_EQ(listed(check), row.listed);
  }
}

// Void, refund and payment requests for a sale or order that holds nothing to give back
// (or does not exist) are refused: no terminal request, no row written or changed.
TEST_F(TenderOutcomeTest, VoidsAndRefundsOfWhatIsGoneAreRefusedBeforeAnything) {
  useInProcessPlatform();
  const OrderCheck voidedOrder = order({"TI", "TF"});
  const Answer voided = payInFull(voidedOrder);
  ASSERT_EQ(voided.code, 200) << voided.message;
  const Answer voidAnswer = call("tender.cancelPayment", {{"receiptNo", voided.content["receiptNo"]},
                                                          {"amount", kOrderTotal}});
  ASSERT_EQ(voidAnswer.code, 200) << voidAnswer.message;
  const Answer refunded = payInFull(order({"TI", "TF"}));
  ASSERT_EQ(refunded.code, 200) << refunded.message;
  ASSERT_EQ(call("tender.refund", {{"salesId", refunded.content["salesId"]}, {"amount", kOrderTotal}})
                .code,
            200);
  const Answer partly = payInFull(order({"TI", "TF"}));
  ASSERT_EQ(partly.code, 200) << partly.message;
  const std::string partlyId = partly.content["salesId"];
  ASSERT_EQ(call("tender.refund",
                 {{"salesId", partlyId}, {"items", {lineOf(partlyId, "TF")}}, {"amount", 5000}})
                .code,
            200);

  const std::string voidedPaymentId =
      call("tender.getSaleDetails", {{"salesId", voided.content["salesId"]}})
          .content["salesAccounts"][0]["salesAccountId"];
  const std::string refundedMessage = "Cannot be canceled because it is refunded";
  struct Case {
    const char* name;
    std::string command;
    Json params;
    std::int64_t code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"void of an unknown sale", "tender.cancelPayment", {{"salesId", "nope"}, {"amount", 1}},
       404, "Sale not found"},
      {"void of an unknown receipt", "tender.cancelPayment",
       {{"receiptNo", "nope"}, {"amount", 1}}, 404, "Receipt not found"},
      {"refund of an unknown sale", "tender.refund", {{"salesId", "nope"}, {"amount", 1}}, 404,
       "Sale not found"},
      {"prepared refund of an unknown sale", "tender.refundPreparation",
       {{"salesId", "nope"}, {"amount", 1}}, 404, "Sale not found"},
      {"void of a voided sale", "tender.cancelPayment",
       {{"salesId", voided.content["salesId"]}, {"amount", kOrderTotal}}, 400, "Already canceled"},
      {"void of a voided payment", "tender.cancelPayment",
       {{"receiptNo", voided.content["receiptNo"]}, {"amount", kOrderTotal}}, 400,
       "Already canceled"},
      {"void of the void", "tender.cancelPayment",
       {{"receiptNo", voidAnswer.content["receiptNo"]}, {"amount", -kOrderTotal}}, 400,
       "Already canceled"},
      {"refund of a voided sale", "tender.refund",
       {{"salesId", voided.content["salesId"]}, {"amount", kOrderTotal}}, 400, "Already canceled"},
      {"prepared refund of a voided sale", "tender.refundPreparation",
       {{"salesId", voided.content["salesId"]}, {"amount", kOrderTotal}}, 400, "Already canceled"},
      {"refund of a voided payment", "tender.cancelPaymentForRefund",
       {{"cancelLink", "any"}, {"salesAccountId", voidedPaymentId}, {"taxationAmt", 1}}, 400,
       "Already canceled"},
      {"void of a refunded sale", "tender.cancelPayment",
       {{"salesId", refunded.content["salesId"]}, {"amount", kOrderTotal}}, 400, refundedMessage},
      {"void of a refunded payment", "tender.cancelPayment",
       {{"receiptNo", refunded.content["receiptNo"]}, {"amount", kOrderTotal}}, 400,
       refundedMessage},
      {"refund of a refunded sale", "tender.refund",
       {{"salesId", refunded.content["salesId"]}, {"amount", kOrderTotal}}, 400,
       "Already refunded"},
      {"void of a partly refunded sale", "tender.cancelPayment",
       {{"salesId", partlyId}, {"amount", kOrderTotal}}, 400, refundedMessage},
      {"payment of an order that does not exist", "tender.approvePayment",
       {{"orderId", std::string(kDay) + "_9999"}, {"paymentMethodCode", "PM-CARD"},
        {"amount", kOrderTotal}, {"currency", "KR"}},
       404, "Order not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = snapshot();
    const int asked = requests();
    const Answer answer = call(c.command, c.params);
    EXPECT_EQ(answer.code, c.code) << answer.message;
    EXPECT_EQ(answer.message, c.message);
    EXPECT_EQ(requests(), asked) << "no terminal request";
    EXPECT_EQ(snapshot(), before) << "no row written or changed";
  }
}

// The device is a K9: its pay app takes the card payment.
class PayAppDevice : public Domain {
 public:
  Answer invoke(const std::string& method, const Json&) override {
    if (method == "isK9") return Utils::bizResponse(200, "success");
    throw ApiException(501, "Not implemented");
  }
};

// The pay app says it approved but sends no result, and is busy when asked for it: the
// answer was never read, so the marker stays for the start's record.
TEST_F(TenderOutcomeTest, AnApprovalWhoseResultWasNotReadKeepsTheMarker) {
  testing::ScopedDomain device("device", std::make_shared<PayAppDevice>());
  testing::LoopbackHttp payApp;
  payApp.queue({200, "application/json", R"({"common": {"res_code": "0", "res_message": "ok"}})"});
  payApp.queue({403, "text/plain", "{}"});
  onEngine([&] { payment::ExtSend::instance().settings().payAppPort = payApp.port(); });
  const Answer answer = payInFull(order({"TI", "TF"}));
  onEngine([] { payment::ExtSend::instance().settings().payAppPort = 6500; });
  EXPECT_EQ(answer.code, 429) << answer.message;
  EXPECT_EQ(payApp.requests().size(), 2u) << "the approval and the question for its result";
  EXPECT_FALSE(marker().empty()) << "the running transaction's marker";
  EXPECT_TRUE(allPayments().empty());
}

// A sale written before only the payments that paid it were carried into a sale holds a
// given-up copy of the payment an earlier sale of its order took (and voided): a void of it
// by its sale id gives back its own payment and leaves the copy alone.
TEST_F(TenderOutcomeTest, AVoidBySaleGivesBackOnlyItsOwnPayment) {
  auto earlier = seedSale(101, {11000});
  auto later = seedSale(102, {11000});
  const Payment own = onEngine([&] {
    earlier.payment.cancelSerialNumber = std::string(kDay) + "_101_2";
    db_->salesAccountHistoryDao().updateOne(earlier.payment);
    Payment voidRow = salePayment(earlier.sale, 2, -11000, 0, "001", "2");
    voidRow.paymentMethodCode = "PM-CASH";
    voidRow.receiptNumber = std::string(kDay) + "9101V";
    db_->salesAccountHistoryDao().updateOne(voidRow);
    earlier.sale.totalAmount = 0;
    earlier.sale.cancelTypeCode = "V";
    db_->salesHistoryDao().updateOne(earlier.sale);
    // The later sale: the earlier payment's given-up copy first, then its own payment.
    Payment copy = later.payment;
    copy.receiptNumber = earlier.payment.receiptNumber;
    copy.stateCode = "99";
    db_->salesAccountHistoryDao().updateOne(copy);
    Payment mine = salePayment(later.sale, 2, 11000, 1000, "001");
    mine.paymentMethodCode = "PM-CASH";
    mine.receiptNumber = std::string(kDay) + "9102B";
    db_->salesAccountHistoryDao().updateOne(mine);
    return mine;
  });
  const Answer voided = call("tender.cancelPayment", {{"salesId", *later.sale.id}, {"amount", 11000}});
  ASSERT_EQ(voided.code, 200) << voided.message;
  EXPECT_FALSE(voided.content.contains("otherReceipts")) << voided.content.dump();
  const auto rowsOfLater = onEngine([&] { return paymentsOf(kDay, 102); });
  ASSERT_EQ(rowsOfLater.size(), 3u);
  EXPECT_TRUE(rowsOfLater[0].cancelSerialNumber.value_or("").empty()) << "the copy is left alone";
  EXPECT_EQ(rowsOfLater[0].stateCode, "99");
  EXPECT_EQ(rowsOfLater[1].receiptNumber, own.receiptNumber);
  EXPECT_FALSE(rowsOfLater[1].cancelSerialNumber.value_or("").empty()) << "its own is voided";
  EXPECT_EQ(rowsOfLater[2].getTotalAmount(), -11000);
  EXPECT_EQ(onEngine([&] { return paymentsOf(kDay, 101); }).size(), 2u)
      << "the earlier sale is not touched";
}

}  // namespace
}  // namespace pelmo::tender
