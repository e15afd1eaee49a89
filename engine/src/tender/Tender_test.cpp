/*
 * Exercises the tender command domain end to end through TenderWorld. Each test seeds items,
 * payment methods or sales, sends a command such as tender.approvePayment or tender.cancelPayment
 * through call() or pay(), and checks both the answer and the rows left behind. Anything that
 * touches the engine's database, preferences or singletons is wrapped in onEngine so it runs on
 * the engine side. TenderQueryTest adds a fixed set of seeded sales for the listing and detail
 * commands. Steering state (the kiosk flag, voidBlock, drawn, approveNextCard, scripted platform
 * answers) must be set before the call it is meant to shape.
 */
#include "tender/Tender.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/OperationBL.h"
#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/CashdrawCashInOutHistoryDao.h"
#include "Database/Dao/OrderHistoryDao.h"
#include "device/serviceprint/testing/PrintPlatform.h"
#include "device/serviceprint/testing/PtyPair.h"
#include "Util/MyPrefs.h"
#include "Util/TLog.h"
#include "order/Order.h"
#include "pelmo/FacadeTesting.h"
#include "tender/testing/TenderWorld.h"

namespace pelmo::tender {
namespace {

using testing::Answer;
using testing::onEngine;

// Fixture for every test here. It adds two lookups on top of TenderWorld's order, payment and
// seeding helpers.
class TenderTest : public testing::TenderWorld {
 protected:
  // Finds the sale by its id, then reads its payment rows by the sale's common date and serial
  // number on the engine side. An unknown id gives an empty vector instead of failing, so callers
  // check the size.
  std::vector<Payment> paymentsOfSale(const std::string& salesId) {
    std::optional<Sale> sale = saleById(salesId);
    if (!sale) return {};
    return onEngine([&] { return paymentsOf(*sale->commonDate, *sale->saleSerialNumber); });
  }
  // Counts order header rows, so a test can show that a refused payment created no order.
  std::size_t orderCount() { return rows("OD1_ODR_HIS"); }
};

// The listing must drop methods flagged as not offered and the one whose section code marks it
// fiscal. It must keep a two-character section code as is. It must rewrite a TEMPLATE property
// that names a stored template, and null one that names a missing template.
TEST_F(TenderTest, PaymentMethodsLeaveOutFiscalOnesAndNameTheirTemplates) {
  storeTemplateItem("TPL1", "Cash slip");
  method("PM-FISCAL", "KZT301", "Cash box");
  method("PM-SHORT", "01", "Short code");
  method("PM-TPL", "001", "Cash with slip", {{"TEMPLATE", "TPL1"}, {"NOTE", "x"}});
  method("PM-GONE", "001", "Cash, template gone", {{"TEMPLATE", "TPL-MISSING"}});
  method("PM-HIDDEN", "001", "Not offered", {}, false);
  // The answer is an array; it is indexed by method code below, so entry order does not matter.
  const Answer answer = call("tender.listPaymentMethods");
  ASSERT_EQ(answer.code, 200);
  std::map<std::string, Json> byCode;
  for (const Json& entry : answer.content) byCode[entry["paymentMethodCode"]] = entry;
  EXPECT_FALSE(byCode.count("PM-FISCAL"));
  EXPECT_FALSE(byCode.count("PM-HIDDEN"));
  // PM-SHORT's section code "01" is shorter than the other codes and must still be listed
  // unchanged.
  ASSERT_TRUE(byCode.count("PM-SHORT")) << "a code under 3 characters is listed";
  EXPECT_EQ(byCode["PM-SHORT"]["paymentSectionCode"], "01");
  // TPL1 exists, so its TEMPLATE value comes back as "N-TPL1", while the other property NOTE
  // passes through untouched.
  EXPECT_EQ(byCode["PM-TPL"]["properties"], (Json{{"NOTE", "x"}, {"TEMPLATE", "N-TPL1"}}));
  EXPECT_TRUE(byCode["PM-GONE"]["properties"]["TEMPLATE"].is_null());
  // PM-CARD is one of the fixture's own methods, not one declared in this test; its method and
  // section names come from that seed.
  EXPECT_EQ(byCode["PM-CARD"]["paymentMethodName"], "Terminal Card");
  EXPECT_EQ(byCode["PM-CARD"]["paymentSectionName"], "Card");
  // Any command name the domain does not know answers 501 with a fixed message instead of an error
  // from deeper code.
  const Answer unknown = call("tender.noSuchCommand");
  EXPECT_EQ(unknown.code, 501);
  EXPECT_EQ(unknown.message, "Not implemented");
  // The abort command only acknowledges the request; the test checks nothing beyond its message.
  EXPECT_EQ(call("tender.abortHalykQr").message, "Try to abort");
}

// The cash order TI costs 11000 and the customer hands over 20000. The expected change is 20000 -
// 11000 = 9000, and the order closes with balance 0.
TEST_F(TenderTest, CashWithChangeIsRecordedWithItsDrawerRowAndFinishesTheOrder) {
  OrderCheck check = order({"TI"});
  const Answer answer = pay(check, "PM-CASH", 11000, {{"received", "20000"}});
  ASSERT_EQ(answer.code, 200) << answer.message;
  // A finished payment's message carries its receipt number, which is compared with the stored row
  // further down.
  EXPECT_TRUE(answer.message.starts_with("Approved; receipt no=")) << answer.message;
  EXPECT_EQ(answer.content["change"], 9000.0);
  EXPECT_EQ(answer.content["received"], 20000.0);
  EXPECT_EQ(answer.content["balance"], 0.0);
  EXPECT_EQ(answer.content["paymentSectionCode"], "001");
  EXPECT_EQ(answer.content["amount"], 11000.0);
  ASSERT_TRUE(answer.content.contains("salesId"));
  const auto payments = paymentsOfSale(answer.content["salesId"]);
  ASSERT_EQ(payments.size(), 1u);
  // The payment row keeps both the cash taken and the change given, not just the net 11000.
  EXPECT_EQ(payments[0].getTakenAmount(), 20000);
  EXPECT_EQ(payments[0].getChangeAmount(), 9000);
  EXPECT_EQ(payments[0].receiptNumber, answer.content["receiptNo"]);
  // The shift opened for the payment and the payment itself each leave a drawer row.
  EXPECT_EQ(rows("BI1_CSHR_BNK_HIS"), 1u);
  EXPECT_EQ(rows("BI1_CDRW_CASH_IO_HIS"), 2u);
  // One upload is expected for the one finished sale. The part payment below adds none, because it
  // is made after this check.
  EXPECT_EQ(uploads, 1);

  // A part payment leaves a balance and no sale.
  OrderCheck second = order({"TF"});
  // TF costs 5000; paying 2000 leaves 5000 - 2000 = 3000 open. No sale is made until the balance
  // reaches zero.
  const Answer part = pay(second, "PM-CASH", 2000);
  ASSERT_EQ(part.code, 200);
  EXPECT_EQ(part.content["balance"], 3000.0);
  EXPECT_EQ(part.content["change"], 0.0);
  EXPECT_FALSE(part.content.contains("salesId"));
}

TEST_F(TenderTest, AnOpenPriceLineIsPaidAndSoldTaxFreeAtThePriceEntered) {
  // Stores an item with price 0 and price type "O", so the price comes from the cart line instead
  // of the item master.
  onEngine([&] {
    entity::Item open = item("OPA", "1", 0);  // stored as tax added
    open.priceTypeCode = "O";
    db_->itemDao().insertOne(open);
  });
  // OPA at the entered 1200, plus TF at 5000 and TA at 11000, gives 17200 due with no orderId. The
  // cart itself defines the order.
  const Json cart = {{{"itemId", "OPA"}, {"qty", 1}, {"price", 1200}},
                     {{"itemId", "TF"}, {"qty", 1}},
                     {{"itemId", "TA"}, {"qty", 1}}};
  // Exactly the price entered is due: a payment of it finishes the order.
  const Answer paid = call("tender.approvePayment",
                           {{"paymentMethodCode", "PM-CASH"}, {"amount", 1200 + 5000 + 11000},
                            {"items", cart}});
  ASSERT_EQ(paid.code, 200) << paid.message;
  EXPECT_EQ(paid.content["balance"], 0.0);
  ASSERT_TRUE(paid.content.contains("salesId"));
  std::optional<Sale> sale = saleById(paid.content["salesId"]);
  ASSERT_TRUE(sale);
  EXPECT_EQ(sale->getTotalAmount(), 1200 + 5000 + 11000);
  // Of the 17200, only TA contributes tax (1000). The open-price line adds none even though its
  // item is stored as tax added.
  EXPECT_EQ(sale->getTaxAmount0(), 1000) << "only the tax TA adds";
  // Reads the sale's lines on the engine side and checks only OPA. Its whole 1200 must be supply
  // amount with zero tax.
  for (const SaleLine& line : onEngine([&] { return linesOf(*sale->commonDate, *sale->saleSerialNumber); })) {
    if (line.itemId != "OPA") continue;
    EXPECT_EQ(line.getTaxAmount0(), 0);
    EXPECT_EQ(line.getSupplyAmount(), 1200);
  }
}

// Every malformed request must be answered before any sales, payment, order or cashier-bank row is
// written. The counts are snapshotted first and compared after all cases.
TEST_F(TenderTest, RefusalsComeBeforeAnyRowAndLeaveNoOrderBehind) {
  OrderCheck check = order({"TI"});
  const std::string orderId = *check.orderHistory->id;
  const auto before = salesCounts();
  const std::size_t orders = orderCount();
  struct Case {
    Json params;
    std::int64_t code;
    std::string message;
  };
  // Cases cover: no parameters; a missing method; an unknown method; a non-numeric amount; a zero
  // amount; a card amount of 11001 against the 11000 order, which answers 500 rather than 400;
  // items that are not an array; and received below the amount, either 10999 against 11000 or "-1"
  // against 5000.
  const std::vector<Case> cases = {
      {nullptr, 400, "No parameters"},
      {{{"orderId", orderId}, {"amount", 1000}}, 400, "Invalid paymentMethodCode"},
      {{{"orderId", orderId}, {"paymentMethodCode", "PM-NONE"}, {"amount", 1000}},
       400,
       "Invalid paymentMethodCode (maybe deleted)"},
      {{{"orderId", orderId}, {"paymentMethodCode", "PM-CASH"}, {"amount", "abc"}},
       400,
       "invalid_amount"},
      {{{"paymentMethodCode", "PM-CASH"}, {"amount", 0}}, 400, "invalid_amount"},
      {{{"orderId", orderId}, {"paymentMethodCode", "PM-CARD"}, {"amount", 11001}},
       500,
       "invalid_amount"},
      {{{"paymentMethodCode", "PM-CASH"}, {"amount", 10}, {"items", "not a cart"}}, 400, ""},
      {{{"orderId", orderId}, {"paymentMethodCode", "PM-CASH"}, {"amount", 11000},
        {"received", 10999}},
       400,
       "invalid_received: below the amount"},
      {{{"paymentMethodCode", "PM-CASH"},
        {"amount", 5000},
        {"received", "-1"},
        {"items", {{{"itemId", "TF"}, {"qty", 1}}}}},
       400,
       "invalid_received: below the amount"},
  };
  // An empty expected message means only the status code is checked, as for the non-array items
  // case.
  for (const Case& c : cases) {
    const Answer answer = call("tender.approvePayment", c.params);
    EXPECT_EQ(answer.code, c.code) << c.params.dump();
    if (!c.message.empty()) EXPECT_EQ(answer.message, c.message) << c.params.dump();
  }
  // salesCounts() is compared as a whole, so any table it covers gaining a row fails the test.
  EXPECT_EQ(salesCounts(), before);
  EXPECT_EQ(orderCount(), orders) << "a refused payment creates no order";
  EXPECT_EQ(rows("BI1_CSHR_BNK_HIS"), 0u);

  // The clock went back since the last check.
  onEngine([] { OperationBL::instance().setNetworkCheckTime("20990101000000"); });
  const Answer late = pay(check, "PM-CASH", 1000);
  EXPECT_EQ(late.code, 500);
  EXPECT_EQ(late.message, "System time invalid");
  EXPECT_EQ(salesCounts(), before);
}

// With the kiosk flag on, the card payment goes through the in-process platform. approveNextCard
// scripts the terminal's approval that is then expected as approvalNo "30012345".
TEST_F(TenderTest, CardOrderRunsThroughTheTerminalIntoASaleWithApprovalRows) {
  BuildConfig::IS_ZUVRA = true;
  // Seeds the pager setting at "5"; the check near the end expects it to move to "6" after one
  // paid order.
  pagers("5");
  useInProcessPlatform();
  OrderCheck check = order({"TI"});
  approveNextCard();
  const Answer answer = pay(check, "PM-CARD", 11000);
  ASSERT_EQ(answer.code, 200) << answer.message;
  // The card message is compared only for the ";receipt no=" part, unlike the cash message checked
  // by its prefix.
  EXPECT_NE(answer.message.find(";receipt no="), std::string::npos);
  EXPECT_EQ(answer.content["approvalNo"], "30012345");
  EXPECT_EQ(answer.content["paymentSectionCode"], "002");
  EXPECT_EQ(answer.content["paymentMethodCode"], "PM-CARD");
  EXPECT_EQ(answer.content["balance"], 0.0);
  // The approval date is returned as a 17-character string; only its length is asserted.
  EXPECT_EQ(answer.content["approvalDate"].get<std::string>().size(), 17u);
  ASSERT_TRUE(answer.content.contains("salesId"));
  const auto payments = paymentsOfSale(answer.content["salesId"]);
  ASSERT_EQ(payments.size(), 1u);
  // The answer shows section "002" while the stored row carries the method's own section code
  // KRB209. Both are checked so the mapping between them stays intact.
  EXPECT_EQ(payments[0].paymentSectionCode, "KRB209");
  EXPECT_EQ(payments[0].approvalTypeCode, "1");
  EXPECT_EQ(payments[0].transactionTypeCode, "1");
  EXPECT_EQ(payments[0].getTotalAmount(), 11000);
  EXPECT_EQ(payments[0].receiptNumber, answer.content["receiptNo"]);
  // Two approval master rows are expected still unsynced after one card sale, the second with
  // status "10".
  const auto masters = onEngine([&] { return db_->approvalMasterDao().findNotSynced(); });
  ASSERT_EQ(masters.size(), 2u);
  EXPECT_EQ(masters[1].status, "10");
  // On the kiosk nothing prints and the pager moves on once.
  EXPECT_EQ(settingValue("SELF", "SELF_ORDER_INTRO", 5), "6");
  EXPECT_EQ(uploads, 1);
}

// Kiosk order numbers: the range start first, then one further per paid order, cash or
// card alike, never outside the range; a changed range starts over at its start.
TEST_F(TenderTest, KioskOrderNumbersStayInTheRangeAndMoveOnOncePerPaidOrder) {
  // The pager range helper here makes numbers run from 1 up to 3, and the test expects them to
  // wrap back to the range start after 3.
  BuildConfig::IS_ZUVRA = true;
  pagers("0", "1", "3");  // a new store
  // Registers the order domain for this test's scope, so order.saveOrder can create real order
  // headers to pay.
  testing::ScopedDomain orders{"order", std::make_shared<order::Order>()};
  // Saves a one-item TI order, scripts a card approval only for PM-CARD, and pays 11000. It
  // returns the pager number read from the header before the payment. A missing number comes back
  // as -1, so it shows up in the comparison.
  const auto paidOrder = [&](const char* method) {
    const Answer saved =
        call("order.saveOrder", Json{{"items", {{{"itemId", "TI"}, {"qty", 1}}}}});
    EXPECT_EQ(saved.code, 200) << saved.message;
    const std::string id = saved.content["orderId"].get<std::string>();
    const auto header = onEngine([&] { return db_->orderHistoryDao().findById(id); });
    if (std::string(method) == "PM-CARD") approveNextCard();
    const Answer paid = call("tender.approvePayment", Json{{"orderId", id},
                                                           {"paymentMethodCode", method},
                                                           {"amount", 11000},
                                                           {"currency", "KR"}});
    EXPECT_EQ(paid.code, 200) << paid.message;
    return header->pagerNumber.value_or(-1);
  };
  useInProcessPlatform();
  std::vector<std::int64_t> numbers;
  for (const char* method : {"PM-CASH", "PM-CARD", "PM-CASH", "PM-CASH"})
    numbers.push_back(paidOrder(method));
  // Four paid orders, cash and card mixed, give 1, 2, 3 and then 1. Each paid order moves the
  // number once, and after 3 it restarts at the range start.
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2, 3, 1}));

  // The staff set a new range: the next order carries its start.
  onEngine([] {
    // Both ends are replaced on the engine; the next two cash orders are expected to get 100 and
    // 101, not to continue from the old sequence.
    OperationBL::instance().setCoasterPagerRangeStart(std::string("100"));
    OperationBL::instance().setCoasterPagerRangeEnd(std::string("200"));
  });
  numbers = {paidOrder("PM-CASH"), paidOrder("PM-CASH")};
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{100, 101}));
}

TEST_F(TenderTest, ACardDeclineIsAnsweredAndRecordsNothing) {
  OrderCheck check = order({"TI"});
  // The next external approve call answers 500 "card declined", so the terminal refuses without
  // approveNextCard.
  payments().platform->scripted["ext.approvePayment"].push_back(
      Utils::bizResponse(500, "card declined"));
  // Index 3 of salesCounts() is read as the payment-row count, per the failure message below.
  const std::size_t before = salesCounts()[3];
  const Answer answer = pay(check, "PM-CARD", 11000);
  // Only the status class is asserted: any non-2xx answer passes, whatever message the decline
  // maps to.
  EXPECT_NE(answer.code / 100, 2);
  EXPECT_EQ(salesCounts()[3], before) << "no payment row";
}

// A split method with METHOD1/METHOD2 and RATIO1:RATIO2 of 1:1 divides 11000 into 5500 on PM-DUMMY
// and 5500 on PM-CARD. Each part gets its own receipt number.
TEST_F(TenderTest, SplitPaysTwoPartsAndAFailedSecondPartKeepsTheFirst) {
  BuildConfig::IS_ZUVRA = true;
  method("PM-SPLIT", "206", "Half and half",
         {{"METHOD1", "PM-DUMMY"}, {"METHOD2", "PM-CARD"}, {"RATIO1", "1"}, {"RATIO2", "1"}});
  OrderCheck check = order({"TI"});
  approveNextCard();
  const Answer answer = pay(check, "PM-SPLIT", 11000);
  ASSERT_EQ(answer.code, 200) << answer.message;
  EXPECT_EQ(answer.content["amount"], 5500.0);
  EXPECT_EQ(answer.content["amount2"], 5500.0);
  EXPECT_TRUE(answer.content.contains("receiptNo2"));
  EXPECT_EQ(answer.content["approvalNo2"], "30012345");
  EXPECT_NE(answer.content["receiptNo"], answer.content["receiptNo2"]);
  // Under the kiosk flag, neither part may send a print command to the platform.
  for (const auto& name : payments().platform->names()) EXPECT_NE(name, "device.print");

  // PM-NODRV carries section KRB299, which the test treats as a card with no driver. The split's
  // second part therefore fails with 554.
  method("PM-NODRV", "KRB299", "Card without driver");
  method("PM-SPLIT2", "206", "Half and broken",
         {{"METHOD1", "PM-DUMMY"}, {"METHOD2", "PM-NODRV"}});
  OrderCheck second = order({"TI"});
  const Answer failed = pay(second, "PM-SPLIT2", 11000);
  EXPECT_EQ(failed.code, 554) << failed.message;
  // Filters all payment rows down to those of the second order. Exactly one is expected: the 5500
  // first part stays recorded although the split failed.
  std::vector<Payment> kept;
  for (const Payment& row : allPayments())
    if (row.commonDate == second.orderHistory->commonDate &&
        row.saleSerialNumber == second.orderHistory->commonSerialNumber)
      kept.push_back(row);
  ASSERT_EQ(kept.size(), 1u) << "the first part stays paid";
  EXPECT_EQ(kept[0].getTotalAmount(), 5500);

  // RATIO1 of 0 with RATIO2 of 1 leaves one part with no share. The method is refused with 500
  // "Fail to select VAN" before either part is paid.
  method("PM-ZERO", "206", "No share", {{"METHOD1", "PM-DUMMY"}, {"METHOD2", "PM-CARD"},
                                        {"RATIO1", "0"}, {"RATIO2", "1"}});
  const auto before = salesCounts();
  const Answer zero = pay(order({"TI"}), "PM-ZERO", 11000);
  EXPECT_EQ(zero.code, 500);
  EXPECT_EQ(zero.message, "Fail to select VAN");
  EXPECT_EQ(salesCounts()[3], before[3]) << "no part is paid";
}

// With COMBINING_TYPE random, RATIO1:RATIO2 of 3:1 gives METHOD1 a share of 75. The test sets the
// draw to 74 and expects PM-DUMMY, then sets it to 75 and expects PM-QR, pinning the boundary
// exactly.
TEST_F(TenderTest, RandomChoiceFollowsTheDrawAndTheRatios) {
  method("PM-RAND", "206", "Either",
         {{"METHOD1", "PM-DUMMY"}, {"METHOD2", "PM-QR"}, {"RATIO1", "3"}, {"RATIO2", "1"},
          {"COMBINING_TYPE", "random"}});
  for (const auto& [draw, expected] :
       std::vector<std::pair<int, std::string>>{{74, "PM-DUMMY"}, {75, "PM-QR"}}) {
    // drawn replaces the random draw for the next payment only through the fixture; it must be set
    // before pay().
    drawn = draw;
    const Answer answer = pay(order({"TF"}), "PM-RAND", 5000);
    ASSERT_EQ(answer.code, 200) << answer.message;
    EXPECT_EQ(answer.content["paymentMethodCode"], expected) << draw;
  }
}

// Voiding by receipt number needs the exact amount paid. Missing, blank or unknown receipts are
// refused before the void. A second void is refused before the back office is asked again.
TEST_F(TenderTest, VoidByReceiptMarksThePaymentAndTheSale) {
  OrderCheck check = order({"TI"});
  const Answer paid = pay(check, "PM-DUMMY", 11000);
  ASSERT_EQ(paid.code, 200) << paid.message;
  const std::string receiptNo = paid.content["receiptNo"];
  const std::string salesId = paid.content["salesId"];

  // The amount check shows the expected 11000 in its message; 100 is refused.
  EXPECT_EQ(call("tender.cancelPayment", {{"receiptNo", receiptNo}, {"amount", 100}}).message,
            "Invalid amount: should be 11000.0");
  EXPECT_EQ(call("tender.cancelPayment", {{"receiptNo", "nope"}, {"amount", 1}}).code, 404);
  EXPECT_EQ(call("tender.cancelPayment", {{"amount", 1}}).message, "Missing parameters");
  // A receipt number of only spaces is treated like a missing one.
  EXPECT_EQ(call("tender.cancelPayment", {{"receiptNo", " "}, {"amount", 1}}).message,
            "Missing parameters")
      << "a blank receipt number counts as absent";

  const Answer voided =
      call("tender.cancelPayment", {{"receiptNo", receiptNo}, {"amount", "11000"}});
  ASSERT_EQ(voided.code, 200) << voided.message;
  // The void answers with its own new receipt number and the negated amount, -11000.
  EXPECT_EQ(voided.message, "Canceled; receiptNo=" + voided.content["receiptNo"].get<std::string>());
  EXPECT_EQ(voided.content["amount"], -11000.0);
  const auto rowsOfSale = paymentsOfSale(salesId);
  ASSERT_EQ(rowsOfSale.size(), 2u);
  const Payment& original = rowsOfSale[0];
  const Payment& cancel = rowsOfSale[1];
  EXPECT_EQ(cancel.approvalTypeCode, "2");
  // The original row's cancelSerialNumber links to the void row as its common date, sale serial
  // and account serial joined with "_".
  EXPECT_EQ(original.cancelSerialNumber,
            *cancel.commonDate + "_" + std::to_string(*cancel.saleSerialNumber) + "_" +
                std::to_string(*cancel.salesAccountSerialNumber));
  std::optional<Sale> sale = saleById(salesId);
  // The sale is marked with cancel type "V" and its total drops to 0.
  EXPECT_EQ(sale->cancelTypeCode, "V");
  EXPECT_EQ(sale->getTotalAmount(), 0);
  EXPECT_EQ(voidQueries.size(), 1u) << "the back office was asked once";

  const Answer again = call("tender.cancelPayment", {{"receiptNo", receiptNo}, {"amount", 11000}});
  EXPECT_EQ(again.code, 400);
  EXPECT_EQ(again.message, "Already canceled");
  EXPECT_EQ(voidQueries.size(), 1u) << "refused before the back office is asked";
}

// Pays the 11000 order as 5000 cash plus 6000 QR. Voiding by sale id voids both. The first payment
// is reported at the top level and each remaining one in otherReceipts.
TEST_F(TenderTest, VoidBySaleVoidsEveryLivePaymentAndListsTheOthers) {
  OrderCheck check = order({"TI"});
  ASSERT_EQ(pay(check, "PM-CASH", 5000).code, 200);
  const Answer last = pay(check, "PM-QR", 6000);
  ASSERT_EQ(last.code, 200) << last.message;
  const std::string salesId = last.content["salesId"];
  // Even by sale id, the amount must equal the whole 11000, not one payment's share.
  EXPECT_EQ(call("tender.cancelPayment", {{"salesId", salesId}, {"amount", 1}}).message,
            "Invalid amount: should be 11000.0");
  const std::size_t drawerRows = rows("BI1_CDRW_CASH_IO_HIS");
  const Answer voided = call("tender.cancelPayment", {{"salesId", salesId}, {"amount", 11000}});
  ASSERT_EQ(voided.code, 200) << voided.message;
  ASSERT_EQ(voided.content["otherReceipts"].size(), 1u);
  EXPECT_EQ(voided.content["amount"], -5000.0);
  EXPECT_EQ(voided.content["otherReceipts"][0]["amount"], -6000.0);
  // Only the cash void adds a drawer in/out row, so the count grows by exactly one.
  EXPECT_EQ(rows("BI1_CDRW_CASH_IO_HIS"), drawerRows + 1) << "only the cash void moves the drawer";
  // A second void of the same sale is refused as already canceled; the amount 0 is never checked
  // against the total.
  const Answer again = call("tender.cancelPayment", {{"salesId", salesId}, {"amount", 0}});
  EXPECT_EQ(again.message, "Already canceled");
  EXPECT_EQ(call("tender.cancelPayment", {{"salesId", "nope"}, {"amount", 0}}).message,
            "Sale not found");
}

TEST_F(TenderTest, VoidBlockAsksTheBackOfficeAndFallsBackToTheLocalRule) {
  // Creates method "100", whose code doubles as the code the back office is asked about.
  method("100", "001", "Cash counted by the rule");
  OrderCheck check = order({"TI"});
  const Answer paid = pay(check, "100", 11000);
  ASSERT_EQ(paid.code, 200) << paid.message;
  const std::string receiptNo = paid.content["receiptNo"];
  const Json params = {{"receiptNo", receiptNo}, {"amount", 11000}};

  // A back-office answer of 1 blocks the void. The single query must carry the method code and the
  // 11000 amount.
  voidBlock = {1};
  Answer blocked = call("tender.cancelPayment", params);
  EXPECT_EQ(blocked.message, "Fail to cancel (blocked)");
  ASSERT_EQ(voidQueries.size(), 1u);
  EXPECT_EQ(voidQueries[0].paymentMethodCode, "100");
  EXPECT_EQ(voidQueries[0].amount, 11000);

  // Unreachable: today's takings of the listed codes (none here) cannot cover it.
  voidBlock = {-1};
  blocked = call("tender.cancelPayment", params);
  EXPECT_EQ(blocked.message, "Fail to cancel (blocked)");

  // On the kiosk brand nobody is asked.
  BuildConfig::IS_ZUVRA = true;
  voidQueries.clear();
  const Answer voided = call("tender.cancelPayment", params);
  EXPECT_EQ(voided.code, 200) << voided.message;
  EXPECT_TRUE(voidQueries.empty());
}

// Voids a 4000 part payment of the 11000 order. The partial list then shows the payment and its
// void, net 0, with the whole 11000 open again.
TEST_F(TenderTest, VoidOfAPartPaymentReopensTheOrderBalance) {
  OrderCheck check = order({"TI"});
  const Answer paid = pay(check, "PM-CASH", 4000);
  ASSERT_EQ(paid.code, 200);
  voidBlock = {0};
  const Answer voided = call("tender.cancelPayment",
                             {{"receiptNo", paid.content["receiptNo"]}, {"amount", 4000}});
  ASSERT_EQ(voided.code, 200) << voided.message;
  const Answer partial = call("tender.getPartialPayments", {{"orderId", *check.orderHistory->id}});
  ASSERT_EQ(partial.code, 200);
  EXPECT_EQ(partial.content["totalAmount"], 0.0);
  EXPECT_EQ(partial.content["balance"], 11000.0);
  ASSERT_EQ(partial.content["list"].size(), 2u);
  for (const Json& entry : partial.content["list"]) {
    // Neither the voided payment nor its void row may be offered for another void.
    EXPECT_FALSE(entry["isCanVoid"]);
    // isCanceled must be true exactly for the negative void entry and false for the original.
    EXPECT_EQ(entry["isCanceled"], entry["amount"].get<double>() < 0);
  }
  EXPECT_EQ(call("tender.getPartialPayments").message, "Missing orderId");
  EXPECT_EQ(call("tender.getPartialPayments", {{"orderId", "20260305_99"}}).message,
            "Order not found");
}

TEST_F(TenderTest, PreparedRefundGivesMoneyBackOnOnePaymentUnderTheRefundSale) {
  auto seeded = seedSale(101, {20000, 5000});
  onEngine([&] {
    seeded.lines[0].quantity = 2;
    db_->salesHistoryItemDao().updateOne(seeded.lines[0]);
  });
  const std::string salesId = *seeded.sale.id;
  const Json items = {{*seeded.lines[0].id, 1}};
  EXPECT_EQ(call("tender.refundPreparation", {{"salesId", salesId}, {"items", items}, {"amount", 9999}})
                .message,
            "Invalid amount: should be 10000.0");
  const Answer prepared = call("tender.refundPreparation",
                               {{"salesId", salesId}, {"items", items}, {"amount", 10000}});
  ASSERT_EQ(prepared.code, 200) << prepared.message;
  EXPECT_EQ(prepared.message, "Refunded");
  // The prepared refund is itself a sale with cancel type "U", reachable through the returned
  // cancelLink.
  const std::string cancelLink = prepared.content["cancelLink"];
  std::optional<Sale> refundSale = saleById(cancelLink);
  ASSERT_TRUE(refundSale);
  EXPECT_EQ(refundSale->cancelTypeCode, "U");

  // Refusals before any executor, nothing written.
  auto other = seedSale(102, {3000});
  const auto before = salesCounts();
  struct Case {
    Json params;
    std::int64_t code;
    std::string message;
  };
  const std::string paymentId = *seeded.payment.id;
  // Cases in order: no cancelLink; no payment; no amount; 25001, above the seeded 25000; an
  // unknown link; a payment of another sale; and a receipt whose payment already counts as
  // refunded. Each must be refused without writing.
  const std::vector<Case> cases = {
      {{{"salesAccountId", paymentId}, {"taxationAmt", 1}}, 400, "first, tender.refundPreparation"},
      {{{"cancelLink", cancelLink}, {"taxationAmt", 1}}, 400, "Missing parameters"},
      {{{"cancelLink", cancelLink}, {"salesAccountId", paymentId}}, 400, "Invalid amount"},
      {{{"cancelLink", cancelLink}, {"salesAccountId", paymentId}, {"taxationAmt", 25001}},
       400,
       "Invalid amount"},
      {{{"cancelLink", "nope"}, {"salesAccountId", paymentId}, {"taxationAmt", 1}},
       404,
       "Sale not found"},
      {{{"cancelLink", cancelLink}, {"salesAccountId", *other.payment.id}, {"taxationAmt", 1}},
       400,
       "cancelLink does not belong to this sale"},
      {{{"cancelLink", cancelLink}, {"receiptNo", *seeded.payment.receiptNumber}, {"taxationAmt", 1}},
       400,
       "Cannot be canceled because it is refunded"},
  };
  for (const Case& c : cases) {
    const Answer answer = call("tender.cancelPaymentForRefund", c.params);
    EXPECT_EQ(answer.code, c.code) << c.params.dump();
    EXPECT_EQ(answer.message, c.message) << c.params.dump();
  }
  EXPECT_EQ(salesCounts(), before);

  // voidBlock = {0} lets the back-office query pass for the one refund call that follows.
  voidBlock = {0};
  const Answer refunded = call("tender.cancelPaymentForRefund",
                               {{"cancelLink", cancelLink},
                                {"salesAccountId", paymentId},
                                {"taxationAmt", "10000"}});
  ASSERT_EQ(refunded.code, 200) << refunded.message;
  const std::string receiptNo = refunded.content["receiptNo"];
  EXPECT_EQ(refunded.message, "refund; receiptNo=" + receiptNo);
  EXPECT_EQ(refunded.content["paymentSectionCode"], "001");
  const auto refundRows = onEngine(
      [&] { return paymentsOf(*refundSale->commonDate, *refundSale->saleSerialNumber); });
  ASSERT_EQ(refundRows.size(), 1u);
  EXPECT_EQ(refundRows[0].receiptNumber, receiptNo);
  // The refund's receipt number starts with the refund sale's common date, and its stored total is
  // negative.
  EXPECT_TRUE(receiptNo.starts_with(*refundSale->commonDate));
  EXPECT_LT(refundRows[0].getTotalAmount(), 0);

  // The refund sale has given back all it prepared: a repeat writes nothing.
  const auto afterRefund = salesCounts();
  // The refund sale prepared 10000 and has given all of it back, so a repeat is refused naming 0.0
  // left of this refund.
  const Answer repeated = call("tender.cancelPaymentForRefund",
                               {{"cancelLink", cancelLink},
                                {"salesAccountId", paymentId},
                                {"taxationAmt", "10000"}});
  EXPECT_EQ(repeated.code, 400);
  EXPECT_EQ(repeated.message,
            "Invalid amount: taxationAmt + taxExemptAmt is above the 0.0 left of this refund");
  EXPECT_EQ(salesCounts(), afterRefund) << "no row, no drawer log";

  // Once money has gone back on a prepared refund, it can no longer be dropped.
  const Answer dropped = call("tender.refundPreparationCancel", {{"cancelLink", cancelLink}});
  EXPECT_EQ(dropped.code, 404);
  EXPECT_EQ(dropped.message, "the payment is complete, it cannot be canceled.");
}

TEST_F(TenderTest, RefundsGiveBackNoMoreThanTheRefundSalePreparedNorThePaymentTook) {
  // 25000 of two items, paid 20000 in cash and 5000 by local QR.
  auto seeded = seedSale(101, {20000, 5000});
  const Payment qr = onEngine([&] {
    seeded.lines[1].itemId = "TF";
    db_->salesHistoryItemDao().updateOne(seeded.lines[1]);
    seeded.payment.totalAmount = 20000;
    db_->salesAccountHistoryDao().updateOne(seeded.payment);
    Payment row = salePayment(seeded.sale, 2, 5000, 0, "KZB201");
    row.paymentMethodCode = "PM-QR";
    row.receiptNumber = std::string(kDay) + "9101Q";
    db_->salesAccountHistoryDao().updateOne(row);
    return row;
  });
  const Answer prepared =
      call("tender.refundPreparation", {{"salesId", *seeded.sale.id}, {"amount", 25000}});
  ASSERT_EQ(prepared.code, 200) << prepared.message;
  const std::string cancelLink = prepared.content["cancelLink"];
  // Five zero entries so no step is blocked by the back office while the steps below run.
  voidBlock = {0, 0, 0, 0, 0};
  struct Step {
    const char* name;
    std::string paymentId;
    double amount;
    std::int64_t code;
    std::string message;
  };
  const std::string cash = *seeded.payment.id;
  const std::string left = "Invalid amount: taxationAmt + taxExemptAmt is above the ";
  // Cash 20000 empties the cash payment. A further 5000 of cash is refused on the payment's own
  // 0.0 left, although the refund still has 5000. QR 5000 then empties the refund, so even 1 more
  // is refused on the refund's 0.0 left.
  const std::vector<Step> steps = {
      {"cash in full", cash, 20000, 200, ""},
      {"cash again, within the refund", cash, 5000, 400, left + "0.0 left of the payment"},
      {"QR in full", *qr.id, 5000, 200, ""},
      {"QR again", *qr.id, 1, 400, left + "0.0 left of this refund"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const auto before = salesCounts();
    const Answer answer = call("tender.cancelPaymentForRefund", {{"cancelLink", cancelLink},
                                                                 {"salesAccountId", step.paymentId},
                                                                 {"taxationAmt", step.amount}});
    EXPECT_EQ(answer.code, step.code) << answer.message;
    if (step.code != 200) {
      EXPECT_EQ(answer.message, step.message);
      EXPECT_EQ(salesCounts(), before) << "no row, no drawer log";
    }
  }

  // A card payment: the refusal comes before the back office and the terminal are asked.
  auto card = seedSale(102, {4000, 6000}, "PM-CARD", "KRB209");
  onEngine([&] {
    card.lines[1].itemId = "TF";
    db_->salesHistoryItemDao().updateOne(card.lines[1]);
  });
  const Answer part = call("tender.refundPreparation",
                           {{"salesId", *card.sale.id}, {"items", {{*card.lines[0].id, 1}}}, {"amount", 4000}});
  ASSERT_EQ(part.code, 200) << part.message;
  const auto before = salesCounts();
  const std::size_t platformCalls = payments().platform->names().size();
  const std::size_t asked = voidQueries.size();
  const Answer refused = call("tender.cancelPaymentForRefund", {{"cancelLink", part.content["cancelLink"]},
                                                                {"salesAccountId", *card.payment.id},
                                                                {"taxationAmt", 6000}});
  EXPECT_EQ(refused.code, 400);
  EXPECT_EQ(refused.message, left + "4000.0 left of this refund");
  EXPECT_EQ(salesCounts(), before);
  EXPECT_EQ(payments().platform->names().size(), platformCalls) << "no terminal call";
  EXPECT_EQ(voidQueries.size(), asked);
}

TEST_F(TenderTest, RefundPreparationTakesNoQuantityBeyondWhatIsLeft) {
  auto seeded = seedSale(101, {20000, 5000});
  onEngine([&] {
    seeded.lines[0].quantity = 2;
    db_->salesHistoryItemDao().updateOne(seeded.lines[0]);
    seeded.lines[1].itemId = "TF";
    db_->salesHistoryItemDao().updateOne(seeded.lines[1]);
  });
  const std::string salesId = *seeded.sale.id;
  const std::string first = *seeded.lines[0].id;
  const std::string invalid = "Invalid items: the quantity of ";
  struct Case {
    Json items;
    double amount;
    std::string message;
  };
  // Each refused case must answer 400 with its exact message and leave every count unchanged. Null
  // items means no items key at all, that is the whole sale.
  auto refuse = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const auto before = salesCounts();
      Json params = {{"salesId", salesId}, {"amount", c.amount}};
      if (!c.items.is_null()) params["items"] = c.items;
      const Answer answer = call("tender.refundPreparation", params);
      EXPECT_EQ(answer.code, 400) << c.items.dump();
      EXPECT_EQ(answer.message, c.message) << c.items.dump();
      EXPECT_EQ(salesCounts(), before) << c.items.dump();
    }
  };
  // Quantities 0, -1 and "abc" are all reported as not above 0. 3 is refused against the 2.0 sold.
  refuse({{{{first, 0}}, 0, invalid + first + " must be above 0"},
          {{{first, -1}}, -10000, invalid + first + " must be above 0"},
          {{{first, "abc"}}, 0, invalid + first + " must be above 0"},
          {{{first, 3}}, 30000, invalid + first + " is above the 2.0 sold"}});

  // One of the two given back (prepared): one is left, of the line and of the sale.
  ASSERT_EQ(call("tender.refundPreparation", {{"salesId", salesId}, {"items", {{first, 1}}}, {"amount", 10000}}).code,
            200);
  // With one TI unit already prepared, only 1.0 is left. Both two units and an unlisted whole-sale
  // refund of 25000 exceed it.
  refuse({{{{first, 2}}, 20000, invalid + "item TI is above the 1.0 left"},
          {nullptr, 25000, invalid + "item TI is above the 1.0 left"}});
  ASSERT_EQ(call("tender.refundPreparation", {{"salesId", salesId}, {"items", {{first, 1}}}, {"amount", 10000}}).code,
            200);
  refuse({{{{first, 1}}, 10000, invalid + "item TI is above the 0.0 left"}});
  // What is left of the other item can still be prepared.
  EXPECT_EQ(call("tender.refundPreparation",
                 {{"salesId", salesId}, {"items", {{*seeded.lines[1].id, 1}}}, {"amount", 5000}})
                .code,
            200);
}

// Preparing a refund marks the sale "R". Dropping the preparation clears the cancel type, the
// cancel link and each line's cancel serial, so the whole 5000 can be prepared again.
TEST_F(TenderTest, DroppingAPreparedRefundRestoresTheSale) {
  auto seeded = seedSale(101, {3000, 2000});
  const std::string salesId = *seeded.sale.id;
  const Answer prepared = call("tender.refundPreparation",
                               {{"salesId", salesId}, {"items", {{*seeded.lines[0].id, 1}}}, {"amount", 3000}});
  ASSERT_EQ(prepared.code, 200) << prepared.message;
  EXPECT_EQ(saleById(salesId)->cancelTypeCode, "R");
  const Answer dropped =
      call("tender.refundPreparationCancel", {{"cancelLink", prepared.content["cancelLink"]}});
  ASSERT_EQ(dropped.code, 200) << dropped.message;
  EXPECT_EQ(dropped.message, "Refund canceled");
  std::optional<Sale> sale = saleById(salesId);
  // Accepts either no cancel type or an empty one; any non-empty value fails.
  EXPECT_FALSE(sale->cancelTypeCode.has_value() && !sale->cancelTypeCode->empty());
  EXPECT_FALSE(sale->cancelLink.has_value());
  for (const SaleLine& line : onEngine([&] { return linesOf(kDay, 101); }))
    EXPECT_EQ(line.cancelSerialNumber.value_or(0), 0);
  // The sale can be prepared again in full.
  EXPECT_EQ(call("tender.refundPreparation", {{"salesId", salesId}, {"amount", 5000}}).code, 200);
}

// tender.refund prepares and executes in one call, then prints through the installed print
// platform to a pseudo-terminal. The printed slip is read back from the other end.
TEST_F(TenderTest, CashRefundIsWrittenAndPrintedOnTheReceiptPrinter) {
  auto seeded = seedSale(101, {3000, 2000});
  const std::string salesId = *seeded.sale.id;
  // The template prints a marker line that the pseudo-terminal read below waits for.
  storeTemplateItem("TPL-CASH", "<@START>\nREFUND-SLIP <@@PAYMENT_TYPE@@>\n<@END>");
  testing::PtyPair pty;
  ASSERT_FALSE(pty.path().empty());
  onEngine([] {
    // Every receipt caption a cash receipt may ask for.
    BaseBL::TermMap terms;
    // Fills every caption id from 1000 to 9999, so no caption lookup during the receipt can come
    // up empty.
    for (int id = 1000; id < 10000; ++id) terms[id] = "T" + std::to_string(id);
    BaseBL::setReceiptLang(std::move(terms));
  });
  // Installs the print platform on the engine and points its port at the pseudo-terminal. The
  // platform is replaced back at the end of the test.
  auto printer = onEngine([&] {
    auto platform = testing::PrintPlatform::install();
    platform->port = pty.path();
    return platform;
  });
  EXPECT_EQ(call("tender.refund", {{"salesId", salesId}, {"items", {*seeded.lines[0].id}}, {"amount", 2000}})
                .message,
            "Invalid amount: should be 3000.0");
  const Answer refunded =
      call("tender.refund", {{"salesId", salesId}, {"items", {*seeded.lines[0].id}}, {"amount", 3000}});
  ASSERT_EQ(refunded.code, 200) << refunded.message;
  EXPECT_EQ(refunded.message, "Refunded");
  EXPECT_EQ(refunded.content["amount"], -3000.0);
  EXPECT_NE(pty.readUntil("REFUND-SLIP", 1), "");
  EXPECT_EQ(saleById(salesId)->cancelTypeCode, "R");
  // The rest of the sale can still be refunded; then nothing is left.
  EXPECT_EQ(call("tender.refund", {{"salesId", salesId}, {"amount", 2000}}).code, 200);
  EXPECT_EQ(call("tender.refund", {{"salesId", salesId}, {"amount", 0}}).message, "Already refunded");
  // Restores the payment platform that the print platform replaced, then drains pending engine
  // work so nothing from this test runs into the next.
  onEngine([&] { PelmoPayApiPlatform::setInstance(payments().platform); });
  testing::drainEngine();
}

// Two write-offs of one unit each on the same line add up to a refund count of 2.0 in its tracking
// info. The unknown line id is skipped without failing the call.
TEST_F(TenderTest, WriteOffsAddUpPerLine) {
  auto seeded = seedSale(101, {3000});
  const std::string salesId = *seeded.sale.id;
  const Json items = Json::array({{{"salesItemId", *seeded.lines[0].id}, {"qty", 1}},
                                  {{"salesItemId", "no-such-line"}, {"qty", 5}}});
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(call("tender.refundWriteOffItem", {{"salesId", salesId}, {"items", items}}).code, 200);
  const auto lines = onEngine([&] { return linesOf(kDay, 101); });
  EXPECT_EQ(Json::parse(*lines[0].trackingInfo)["refund"], 2.0);
  // An empty salesId and an unknown one get different messages.
  EXPECT_EQ(call("tender.refundWriteOffItem", {{"salesId", ""}}).message, "salesId is null");
  EXPECT_EQ(call("tender.refundWriteOffItem", {{"salesId", "nope"}}).message, "salesId is invalid");
}

// With only salesId given, both keys are written into data9 as JSON nulls. The two refusal
// messages are checked as the code spells them.
TEST_F(TenderTest, SetPaymentUserInfoWritesBothKeys) {
  auto seeded = seedSale(101, {3000});
  ASSERT_EQ(call("tender.setPaymentUserInfo", {{"salesId", *seeded.sale.id}}).code, 200);
  EXPECT_EQ(saleById(*seeded.sale.id)->data9, R"({"userPhoneNo":null,"isPacking":null})");
  EXPECT_EQ(call("tender.setPaymentUserInfo").message, "salesId missing");
  EXPECT_EQ(call("tender.setPaymentUserInfo", {{"salesId", "x"}}).message, "Sale not fond");
}

}  // namespace
}  // namespace pelmo::tender

namespace pelmo::tender {
namespace {

// Adds three seeded sales to the TenderTest fixture so the listing and detail queries see a plain
// sale, a voided sale and a refunded sale.
class TenderQueryTest : public TenderTest {
 protected:
  // Sale 101 (11000, one cash payment), sale 102 (voided: 5000 and its -5000 void, total 0),
  // sale 103 (5000 by PM-CASH) with two executed refunds of 3000 and 2000 and one prepared.
  void SetUp() override {
    // Each seedSale call uses its own sale number (101, 102, 103); the sales' ids and receipts are
    // derived from these numbers.
    a = seedSale(101, {11000});
    b = seedSale(102, {5000});
    c = seedSale(103, {5000});
    onEngine([&] {
      b.sale.totalAmount = 0;
      b.sale.cancelTypeCode = "V";
      db_->salesHistoryDao().updateOne(b.sale);
      // The void row of sale 102 is its second account row, -5000 with approval type "2". The
      // original payment's cancelSerialNumber points to it as date, 102 and 2.
      Payment cancel = salePayment(b.sale, 2, -5000, 0, "001", "2");
      cancel.paymentMethodCode = "PM-CASH";
      cancel.receiptNumber = "202603059102V";
      db_->salesAccountHistoryDao().updateOne(cancel);
      b.payment.cancelSerialNumber = "20260305_102_2";
      db_->salesAccountHistoryDao().updateOne(b.payment);

      c.lines[0].cancelSerialNumber = 1;
      db_->salesHistoryItemDao().updateOne(c.lines[0]);
      c.sale.cancelTypeCode = "R";
      db_->salesHistoryDao().updateOne(c.sale);
      std::int64_t number = 200;
      // Builds refund sales 201, 202 and 203 for sale 103, each linked back and typed "U". Sales
      // 201 and 202 get a line and a payment of -3000 and -2000. Sale 203, amount 0, stops after
      // its header, since it was prepared and never executed.
      for (double amount : {3000.0, 2000.0, 0.0}) {
        Sale refund = sale(++number, -amount);
        refund.cancelLink = c.sale.id;
        refund.cancelTypeCode = "U";
        db_->salesHistoryDao().updateOne(refund);
        if (amount == 0) continue;  // prepared, never executed
        SaleLine line = saleLine(refund, 1, -amount);
        // Quantity is the share of the 5000 unit price: -3000 / 5000 = -0.6 and -2000 / 5000 =
        // -0.4, together one unit refunded.
        line.quantity = -amount / 5000;
        db_->salesHistoryItemDao().updateOne(line);
        Payment row = salePayment(refund, 1, -amount, 0, "001", "5");
        row.paymentMethodCode = "PM-CASH";
        row.receiptNumber = "R" + std::to_string(number);
        db_->salesAccountHistoryDao().updateOne(row);
      }
    });
  }
  // Pulls one string field from each entry of a JSON array, salesId unless another key is given.
  std::vector<std::string> ids(const Json& list, const char* key = "salesId") {
    std::vector<std::string> out;
    for (const Json& entry : list) out.push_back(entry[key]);
    return out;
  }

  SeededSale a, b, c;
};

TEST_F(TenderQueryTest, ListSalesByDateReceiptAndSaleId) {
  const Json day = {{"startDate", "20260305"}, {"endDate", "20260305"}};
  Json sales = day;
  Answer answer = call("tender.listSales", sales);
  ASSERT_EQ(answer.code, 200) << answer.message;
  // For the seeded day, the sales list holds sale 101 and sale 103. Sale 102, voided to total 0,
  // does not appear here but in the returns list below.
  EXPECT_EQ(ids(answer.content), (std::vector<std::string>{*a.sale.id, *c.sale.id}));
  EXPECT_EQ(answer.content[0]["itemCount"], 1);
  EXPECT_EQ(answer.content[0]["totalAmount"], 11000.0);
  // The sales date comes back with 14 characters.
  EXPECT_EQ(answer.content[0]["salesDate"].get<std::string>().size(), 14u);
  EXPECT_EQ(answer.content[1]["isCanceled"], true);

  Json returns = day;
  // isSales false lists returns: the voided sale 102 with its -5000 total first, then refund sales
  // 201 to 203. The prepared-only refund 203 is included.
  returns["isSales"] = false;
  answer = call("tender.listSales", returns);
  ASSERT_EQ(answer.code, 200);
  EXPECT_EQ(ids(answer.content), (std::vector<std::string>{*b.sale.id, "20260305_0201",
                                                           "20260305_0202", "20260305_0203"}));
  EXPECT_EQ(answer.content[0]["totalAmount"], -5000.0);

  struct Case {
    std::string text;
    std::vector<std::string> receipts;
  };
  // A full receipt number finds only its own payment. A shared prefix is checked only by count
  // below. Sale 102's id finds both its payment and its void receipt. Text that matches nothing
  // gives an empty list.
  for (const Case& c : std::vector<Case>{
           {"202603059101", {"202603059101"}},
           {"20260305910", {}},  // part of several: checked by count below
           {*b.sale.id, {"202603059102", "202603059102V"}},
           {"nothing-matches", {}}}) {
    answer = call("tender.listSales", {{"receiptNo", c.text}});
    ASSERT_EQ(answer.code, 200);
    if (c.text == "20260305910") {
      EXPECT_GE(answer.content.size(), 4u) << c.text;
      continue;
    }
    std::vector<std::string> receipts = ids(answer.content, "receiptNo");
    // Receipts are sorted before comparing, so the test does not depend on the order the search
    // returns.
    std::sort(receipts.begin(), receipts.end());
    EXPECT_EQ(receipts, c.receipts) << c.text;
  }
}

// Only executed refunds count: 3000 + 2000 gives refundAmount 5000 and refundQty 0.6 + 0.4 = 1.0.
// The prepared sale 203, with no payment row, adds nothing, and line and sale both report a full
// refund.
TEST_F(TenderQueryTest, SaleDetailsCountExecutedRefundsOnly) {
  const Answer answer = call("tender.getSaleDetails", {{"salesId", *c.sale.id}});
  ASSERT_EQ(answer.code, 200) << answer.message;
  const Json& detail = answer.content;
  ASSERT_EQ(detail["salesAccounts"].size(), 1u);
  EXPECT_EQ(detail["salesAccounts"][0]["refundAmount"], 5000.0);
  EXPECT_EQ(detail["salesAccounts"][0]["isRefund"], true);
  ASSERT_EQ(detail["salesItems"].size(), 1u);
  EXPECT_EQ(detail["salesItems"][0]["refundQty"], 1.0);
  EXPECT_EQ(detail["salesItems"][0]["isFullRefund"], true);
  EXPECT_EQ(detail["salesItems"][0]["isRefund"], true);
  EXPECT_EQ(detail["isFullRefund"], true);
  EXPECT_EQ(detail["cancelType"], "R");
  EXPECT_EQ(detail["receiptNo"], "202603059103");

  const Answer byReceipt = call("tender.getSaleDetails", {{"receiptNo", "202603059101"}});
  ASSERT_EQ(byReceipt.code, 200);
  EXPECT_EQ(byReceipt.content["salesId"], *a.sale.id);
  EXPECT_EQ(byReceipt.content["isFullRefund"], false);
  EXPECT_EQ(byReceipt.content["salesAccounts"][0]["refundAmount"], 0.0);
  // An empty query, an unknown sale id and an unknown receipt all answer 404 with the same
  // message.
  for (const Json& params : {Json::object(), Json{{"salesId", "nope"}}, Json{{"receiptNo", "nope"}}}) {
    const Answer missing = call("tender.getSaleDetails", params);
    EXPECT_EQ(missing.code, 404);
    EXPECT_EQ(missing.message, "Sale not fond");
  }
}

TEST_F(TenderQueryTest, PaymentListsShiftsAndTodaysSums) {
  // Six payment rows for the day: one for 101, two for 102 (payment and void), one for 103 and one
  // each for refunds 201 and 202.
  Answer answer = call("tender.listSalesAccounts", {{"startDate", "20260305"}, {"endDate", "20260305"}});
  ASSERT_EQ(answer.code, 200) << answer.message;
  EXPECT_EQ(answer.content.size(), 6u);
  EXPECT_EQ(answer.content[0]["paymentMethodName"], "Terminal Cash");
  EXPECT_EQ(answer.content[0]["itemCount"], 1);
  // The receipt search finds sale 102's payment and its void, two rows.
  answer = call("tender.listSalesAccounts", {{"receiptNo", "202603059102"}});
  ASSERT_EQ(answer.content.size(), 2u);

  EXPECT_EQ(call("tender.listSalesByShift").message, "No shift exists");
  EXPECT_EQ(call("tender.listSalesByShift", {{"shiftId", "nope"}}).message, "Shift not found");

  // Duplicate codes are not merged: "001" twice gives two identical entries. No codes at all gives
  // an empty list.
  answer = call("tender.todaySalesSumByPaymentCodes", {{"paymentCodes", {"001", "001"}}});
  ASSERT_EQ(answer.code, 200);
  ASSERT_EQ(answer.content["list"].size(), 2u);
  EXPECT_EQ(answer.content["list"][0], answer.content["list"][1]);
  EXPECT_EQ(answer.content["list"][0]["paymentCode"], "001");
  EXPECT_EQ(call("tender.todaySalesSumByPaymentCodes").content["list"], Json::array());
  answer = call("tender.todaySalesSum");
  ASSERT_EQ(answer.code, 200);
  // All three sums of today are expected to be zero with these seeds.
  EXPECT_EQ(answer.content, (Json{{"approval", 0.0}, {"cancel", 0.0}, {"sum", 0.0}}));
}

}  // namespace
}  // namespace pelmo::tender

namespace pelmo::tender {
namespace {

// A trigger aborts every insert into the payment history table, so the approval succeeds but its
// row cannot be written. The answer must still return the approval evidence, log it at error level
// and keep the transaction marker.
TEST_F(TenderTest, AnApprovalThatCannotBeWrittenKeepsItsEvidence) {
  OrderCheck check = order({"TI"});
  onEngine([&] {
    db_->database().exec(
        "CREATE TRIGGER full_disk BEFORE INSERT ON SL1_SLS_ACC_HIS "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  });
  std::vector<std::string> traced;
  // Swaps in a sink that keeps only ERR lines and stores the previous sink, which is put back
  // right after the payment.
  auto previous = onEngine([&] {
    return TLog::setTraceSink([&](std::string_view level, std::string_view, std::string_view text) {
      if (level == "ERR") traced.emplace_back(text);
    });
  });
  const Answer answer = pay(check, "PM-DUMMY", 11000);
  onEngine([&] { TLog::setTraceSink(previous); });
  EXPECT_EQ(answer.code, 500);
  EXPECT_TRUE(answer.message.starts_with("Approved but not recorded: ")) << answer.message;
  ASSERT_TRUE(answer.content.contains("approved")) << answer.content.dump();
  const Json& evidence = answer.content["approved"];
  EXPECT_FALSE(evidence["approvalNo"].get<std::string>().empty());
  EXPECT_FALSE(evidence["transactionNo"].get<std::string>().empty());
  EXPECT_EQ(evidence["paymentMethodCode"], "PM-DUMMY");
  // The failed insert leaves no payment row at all.
  EXPECT_TRUE(allPayments().empty());
  bool kept = false;
  for (const std::string& line : traced)
    kept |= line.find(evidence["approvalNo"].get<std::string>()) != std::string::npos;
  EXPECT_TRUE(kept) << "the evidence is in the trace log";
  // The running transaction's marker stays: a crash before the next payment leaves the
  // approval to the start's keeper of interrupted payments.
  EXPECT_EQ(onEngine([] { return MyPrefs::instance().transactionNo(); }),
            evidence["transactionNo"].get<std::string>());
}

}  // namespace
}  // namespace pelmo::tender

namespace pelmo::tender {
namespace {

// With automatic paying off and the payment wait cut to 50 ms, the card page is never answered and
// ends with 408 and no row. The wait is restored right after the call, before any assertion can
// return early.
TEST_F(TenderTest, ACardPageNobodyAnswersEndsAtTheBridgesTimeOut) {
  payments().autoPay = false;
  onEngine([] { payment::ExtSend::instance().settings().paymentWait = std::chrono::milliseconds(50); });
  const Answer answer = pay(order({"TI"}), "PM-CARD", 11000);
  onEngine([] { payment::ExtSend::instance().settings().paymentWait = std::chrono::seconds(30); });
  EXPECT_EQ(answer.code, 408) << answer.message;
  EXPECT_TRUE(allPayments().empty());
  // The bridge is free again for the next payment.
  payments().autoPay = true;
  approveNextCard();
  EXPECT_EQ(pay(order({"TI"}), "PM-CARD", 11000).code, 200);
}

}  // namespace
}  // namespace pelmo::tender

namespace pelmo::tender {
namespace {

// A finalised kiosk order keeps its rows: a second approval of the same order must not reach
// the terminal or record a second sale.
TEST_F(TenderTest, APaidOrderIsRefusedBeforeTheTerminal) {
  // Pays a kiosk order by card, then tries again with a fresh approval scripted. The second try is
  // refused as already paid while the simulator still counts a single connection.
  BuildConfig::IS_ZUVRA = true;
  useInProcessPlatform();
  OrderCheck check = order({"TI"});
  approveNextCard();
  const Answer first = pay(check, "PM-CARD", 11000);
  ASSERT_EQ(first.code, 200) << first.message;
  approveNextCard();
  const Answer second = pay(check, "PM-CARD", 11000);
  EXPECT_EQ(second.code, 400);
  EXPECT_EQ(second.message, "Order already paid");
  EXPECT_EQ(payments().sim.Connections(), 1);
  // One sale, one payment row and an empty transaction marker: the refused attempt left nothing
  // behind.
  EXPECT_EQ(rows("SL1_SLS_HIS"), 1u);
  EXPECT_EQ(allPayments().size(), 1u);
  EXPECT_EQ(onEngine([] { return MyPrefs::instance().transactionNo(); }), "")
      << "a recorded sale leaves no marker";
}

// A voided sale no longer holds its order: the order can be paid again, and then it is
// paid once more, so a third approval is refused before the terminal.
TEST_F(TenderTest, AVoidedSalesOrderCanBePaidAgain) {
  // After the card sale is voided, the same order can be paid once more and reaches the terminal.
  // A third attempt is then refused without a new connection.
  BuildConfig::IS_ZUVRA = true;
  useInProcessPlatform();
  OrderCheck check = order({"TI"});
  approveNextCard();
  const Answer first = pay(check, "PM-CARD", 11000);
  ASSERT_EQ(first.code, 200) << first.message;
  const Answer voided = call("tender.cancelPayment",
                             {{"receiptNo", first.content["receiptNo"]}, {"amount", 11000}});
  ASSERT_EQ(voided.code, 200) << voided.message;
  // Records the connection count after the void, so the checks below measure only the attempts
  // that follow.
  const int asked = payments().sim.Connections();

  approveNextCard();
  const Answer again = pay(check, "PM-CARD", 11000);
  EXPECT_EQ(again.code, 200) << again.message;
  EXPECT_EQ(payments().sim.Connections(), asked + 1);

  approveNextCard();
  const Answer third = pay(check, "PM-CARD", 11000);
  EXPECT_EQ(third.code, 400);
  EXPECT_EQ(third.message, "Order already paid");
  EXPECT_EQ(payments().sim.Connections(), asked + 1);
}

}  // namespace
}  // namespace pelmo::tender
