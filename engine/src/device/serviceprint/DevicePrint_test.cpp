/*
 * Exercises the DevicePrint commands and the bind maps that PrintMapData builds for print
 * templates. DevicePrintTest adds bill and kitchen templates and their template settings to an
 * order world, and installs a PrintPlatform fake on the engine. The fake records calls, returns
 * printed page texts and refuses any page whose text holds a key of its failures map. Each test
 * walks a table of cases: it clears the fake's calls, runs a command through run(), which turns
 * any reply or thrown error into "code message", and compares that text and the printed pages.
 * ReprintTest adds a receipt template, two payment methods and sale().
 */
#include "device/serviceprint/DevicePrint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Util/BuildConfig.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Util/CultureManager.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/Dao/TemplateItemDao.h"
#include "device/Settings.h"
#include "device/serviceprint/PrintMapData.h"
#include "device/serviceprint/ServiceOrderPrinting.h"
#include "device/serviceprint/testing/PrintPlatform.h"
#include "order/testing/OrderWorld.h"
#include "pelmo/ApiException.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Reply.h"
#include "pelmo/Utils.h"

namespace pelmo::serviceprint {
namespace {

using pelmo::testing::answerOf;
using pelmo::testing::onEngine;
using pelmo::testing::PrintPlatform;

// Every access to platform_ goes through onEngine, so the fake is read and changed only on the
// engine.
class DevicePrintTest : public pelmo::testing::OrderWorld {
 protected:
  // The bill and kitchen templates print their own name followed by CHECK_NUMBER, so a test can
  // tell which template produced a page and for which order.
  DevicePrintTest() {
    // PrintMapData titles a non-refund order with term 5097, so the term map needs it before any
    // bill is built.
    BaseBL::setReceiptLang({{5097, "Bill"}});
    entity::TemplateItem bill;
    bill.templateItemId = "BILL";
    bill.name = "BILL";
    bill.template_ = "<@START>\nBILL <@@CHECK_NUMBER@@>\n<@END>";
    bill.cut = "1";
    bill.stateCode = "00";
    db_->templateItemDao().insertOne(bill);
    // Copied from the bill template, so the kitchen template keeps the same cut and state code and
    // differs only in id, name and text.
    entity::TemplateItem kitchen = bill;
    kitchen.templateItemId = "KITCHEN";
    kitchen.name = "KITCHEN";
    kitchen.template_ = "<@START>\nKITCHEN <@@CHECK_NUMBER@@>\n<@END>";
    db_->templateItemDao().insertOne(kitchen);
    // These two template settings point order printing at the templates above by name.
    setting("TEMPLATE", "TEMPLATE_ORDER_BILL", {{1, "BILL"}});
    setting("TEMPLATE", "TEMPLATE_ORDER_KITCHEN", {{1, "KITCHEN"}});
    // install() runs on the engine and returns the fake that the tests read afterwards.
    platform_ = onEngine([] { return PrintPlatform::install(); });
  }
  // Uninstalls the fake and empties the term maps, so the next test starts without this test's
  // platform or terms.
  ~DevicePrintTest() override {
    onEngine([] { PrintPlatform::uninstall(); });
    BaseBL::clearTermMaps();
  }

  // Saves a one-line sell order (one "TI" at 11000) on the given table and returns its order
  // history id. The print order test passes "9999" for its card-terminal case.
  std::string storedOrder(const std::string& tableId = "9000") {
    OrderCheck check = OrderBL::instance().createNewOrderCheck(
        tableId, "BS101", BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL);
    auto line = std::make_shared<OrderCheck::Line>();
    line->itemId = "TI";
    line->itemSerialNumber = 1;
    line->upperItemSerialNumber = 0;
    line->quantity = 1;
    line->price = 11000;
    line->supplyAmount = 11000;
    line->orderOptionCode = "000";
    check.currentOrderItemList = {line};
    OrderBL::instance().saveOrder(check);
    return *check.orderHistory->id;
  }

  // "code message" of the command's answer or error.
  template <class F>
  std::string run(F make) {
    // answerOf waits for the Json that the spawned work answers with. Because work catches every
    // std::exception and returns its code and message as text, a failing command reaches the test
    // as a string such as "404 order not found", not as an exception.
    Json answer = answerOf([&] {
      // The coroutine lambda captures nothing and takes the command as a parameter. Parameters are
      // copied into the coroutine frame. Captures would live in the lambda object, a temporary
      // destroyed at the end of this statement, possibly before the coroutine resumes.
      auto work = [](F command) -> asio::awaitable<Json> {
        try {
          Json reply = co_await command();
          co_return std::to_string(Pelmo::resCode(reply)) + " " + Pelmo::resMessage(reply);
        } catch (const std::exception& error) {
          // ApiException::from supplies the response code. When the exception carries no message,
          // its what() text is used, which is why the wrong-kind cases check only the "500 "
          // prefix.
          ApiException failure = ApiException::from(std::current_exception());
          co_return std::to_string(failure.resCode()) + " " +
              failure.message().value_or(error.what());
        }
      }(make);
      // The work runs on the engine's executor, and Reply::spawn hands its Json to answerOf.
      return Reply::spawn(Engine::instance().executor(), std::move(work));
    });
    return answer.get<std::string>();
  }

  // The fake set up in the constructor. Its calls, failures and printed() are used only inside
  // onEngine.
  std::shared_ptr<PrintPlatform> platform_;
};

TEST_F(DevicePrintTest, PrintBillAnswersByTheOrderAndThePrinter) {
  const std::string orderId = storedOrder();
  // The bill page prints CHECK_NUMBER. The expected text is "BILL " followed by the order id with
  // its ninth character removed.
  const std::string checkNumber = "BILL " + orderId.substr(0, 8) + orderId.substr(9);
  struct Case {
    const char* what;
    Json params;
    std::string failure;  // page text the printer refuses
    std::string answer;
    std::size_t pages;
  };
  // A refused page still counts as printed, so the out-of-paper case expects one page together
  // with the 500 answer. The rejected requests never reach the printer and expect no pages.
  const Case cases[] = {
      {"prints the bill", {{"orderId", orderId}}, "", "200 success", 1},
      {"a refused page answers 500 with the printer's message", {{"orderId", orderId}}, "BILL",
       "500 Out of paper", 1},
      {"no order id", Json::object(), "", "400 orderId is missing", 0},
      {"an empty order id", {{"orderId", ""}}, "", "400 orderId is missing", 0},
      {"an unknown order", {{"orderId", "20990101_1"}}, "", "404 order not found", 0},
      {"an order id of the wrong kind", {{"orderId", 12}}, "", "500 ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Calls and failures are reset for each case, so one case's pages or refusals do not reach the
    // next.
    onEngine([&] {
      platform_->calls.clear();
      platform_->failures.clear();
      // The failures map is keyed by page text. "BILL" matches the bill page, which the fake then
      // refuses with "Out of paper".
      if (!c.failure.empty()) platform_->failures[c.failure] = "Out of paper";
    });
    const std::string answer = run([params = c.params] { return DevicePrint::printBill(params); });
    // Only a prefix of the answer is compared, so "500 " accepts whatever message the failing
    // command gives.
    EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer);
    std::vector<std::string> pages = onEngine([&] { return platform_->printed(); });
    // ASSERT ends the whole test, not just this case, so a wrong page count stops all later cases.
    ASSERT_EQ(pages.size(), c.pages);
    if (!pages.empty()) {
      EXPECT_NE(pages[0].find(checkNumber), std::string::npos) << pages[0];
    }
  }
}

// printOrder is checked against the print settings: which templates print, in which order, and
// when nothing prints at all.
TEST_F(DevicePrintTest, PrintOrderFollowsThePrintSettingsAndSkipsTerminalOrders) {
  struct Case {
    const char* what;
    std::string tableId;
    std::string bill, kitchen, printingPoint;
    std::vector<std::string> pages;
  };
  // Following the case names, printing point "1" prints after payment, bill before ticket. Point
  // "0" means the order printed when saved, so printOrder prints nothing. The card-terminal table
  // "9999" also prints nothing.
  const Case cases[] = {
      {"bill and ticket after payment", "9000", "1", "1", "1", {"BILL", "KITCHEN"}},
      {"only the ticket", "9000", "0", "1", "1", {"KITCHEN"}},
      {"orders printed when saved", "9000", "1", "1", "0", {}},
      {"a card-terminal order", "9999", "1", "1", "1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous case's print settings, whose row ids start with "I-PRINT-", before
    // printSettings writes this case's values.
    db_->database().exec("DELETE FROM BA1_STR_TRM_BAS_DAT_ITM WHERE STR_TRM_BAS_DAT_ITM_ID LIKE 'I-PRINT-%'");
    // Arguments are the bill flag, a fixed "0", the kitchen flag and the printing point, taken
    // from the case fields.
    printSettings(c.bill, "0", c.kitchen, c.printingPoint);
    const std::string orderId = storedOrder(c.tableId);
    // Cleared after the order is stored, so only pages printed by printOrder are counted.
    onEngine([&] { platform_->calls.clear(); });
    // printOrder gives no answer of its own, so the wrapper replies 200 success once it returns. A
    // thrown error would still reach run() as a code.
    EXPECT_EQ(run([orderId]() -> asio::awaitable<Json> {
                co_await DevicePrint::printOrder(orderId);
                co_return Utils::bizResponse(200, "success");
              }),
              "200 success");
    std::vector<std::string> pages = onEngine([&] { return platform_->printed(); });
    ASSERT_EQ(pages.size(), c.pages.size());
    // Pages are compared by position, so the bill must print before the kitchen ticket.
    for (std::size_t i = 0; i < pages.size(); ++i)
      EXPECT_NE(pages[i].find(c.pages[i]), std::string::npos) << pages[i];
  }
}

// Adds a receipt template with a row sub-template, and two payment methods, CASH and CARD, both
// set to print with that template.
class ReprintTest : public DevicePrintTest {
 protected:
  ReprintTest() {
    // addPaymentReceiptKeys requires 9319 as the title of a payment receipt. The reprint test
    // later drops 1443 to show that a missing term stops printing.
    BaseBL::setReceiptLang({{5097, "Bill"}, {1443, "Receipt"}, {9319, "Sale"}});
    // One receipt template per method: the cash method and the card method.
    entity::TemplateItem receipt;
    receipt.templateItemId = "RCPT";
    receipt.name = "RCPT";
    // Each placeholder shows one bind-map key, so a case can check a key by searching the page for
    // text such as "taken=5". rows= lists the ITEM_QTY of each ORDER_ITEM_LIST entry through the
    // ROW template.
    receipt.template_ =
        "<@START>\nRECEIPT <@@RECEIPT_NUMBER@@> <@@PAYMENT_TYPE@@> "
        "store=<@@IS_STORE_CARD_RECEIPT@@> customer=<@@IS_CUSTOMER_CARD_RECEIPT@@> "
        "company=<@@IS_COMPANY_CARD_RECEIPT@@> taken=<@@RECEIVED_AMOUNT@@> "
        "change=<@@CHANGED_AMOUNT@@> rows=<@@CMD_LIST TEMPLATE=ROW DATA_KEY=ORDER_ITEM_LIST@@>"
        "\n<@END>";
    receipt.cut = "1";
    receipt.stateCode = "00";
    db_->templateItemDao().insertOne(receipt);
    // The list command names ROW, this template's name; its id is ROWID.
    entity::TemplateItem row = receipt;
    row.templateItemId = "ROWID";
    row.name = "ROW";
    row.template_ = "[<@@ITEM_QTY@@>]";
    db_->templateItemDao().insertOne(row);
    entity::BasicData header;
    header.basicDataId = "B-PAY";
    // The PAY_MTHD code group holds the payment methods that sale() refers to by id.
    header.basicDataCodeName = "PAY_MTHD";
    db_->basicDataDao().insertOne(header);
    for (const char* id : {"CASH", "CARD"}) {
      entity::BasicDataItem method;
      method.basicDataItemId = id;
      method.basicDataId = "B-PAY";
      method.basicDataItemCodeName = id;
      // data2 and data3 point each method at the RCPT template of the TEMPLATE group.
      method.data1 = "1";
      method.data2 = "TEMPLATE";
      method.data3 = "RCPT";
      db_->basicDataItemDao().insertOne(method);
    }
  }

  // Stores a sale under kDay: a header with id kDay + "_S" + serial, and one payment "P" + serial
  // of 2000 with 5000 taken and 3000 change. It also stores two lines, a sold one of quantity 2
  // and a returned one of quantity -3. approvalType "2" marks a cancellation. Option "03" is the
  // one addReceiptKeys breaks into discounts.
  void sale(std::int64_t serial, const std::string& receiptNo, const std::string& section,
            std::optional<std::string> method, const std::string& approvalType = "1",
            const std::string& option = "03") {
    entity::SalesHistory header;
    header.id = std::string(kDay) + "_S" + std::to_string(serial);
    header.commonDate = kDay;
    header.saleSerialNumber = serial;
    header.stateCode = "00";
    db_->salesHistoryDao().insertOne(header);
    entity::SalesAccountHistory payment;
    payment.id = "P" + std::to_string(serial);
    payment.commonDate = kDay;
    payment.saleSerialNumber = serial;
    payment.salesAccountSerialNumber = 1;
    payment.paymentSectionCode = section;
    payment.paymentMethodCode = std::move(method);
    payment.approvalTypeCode = approvalType;
    payment.receiptNumber = receiptNo;
    payment.paymentOption = option;
    payment.totalAmount = 2000;
    payment.takenAmount = 5000;
    payment.changeAmount = 3000;
    // The approval pattern has the "yyyyMMddHHmmss" form that dateForm turns into TIME_OF_SALE.
    payment.approvalDatePrimaryPattern = "20260305102030";
    payment.stateCode = "00";
    // The payment is marked as transmitted; the payment receipt test clears this flag on P3 for
    // its case of a payment not in a sale.
    payment.saleTransmitYn = true;
    db_->salesAccountHistoryDao().insertOne(payment);
    for (int n = 1; n <= 2; ++n) {
      entity::SalesHistoryItem line;
      line.commonDate = kDay;
      line.saleSerialNumber = serial;
      line.itemSerialNumber = n;
      line.itemId = "TI";
      line.quantity = n == 1 ? 2 : -3;  // a sold line and a returned one
      line.supplyAmount = n == 1 ? 2000 : -3000;
      line.upperItemSerialNumber = 0;
      line.orderOptionCode = "000";
      line.menuPaymentSerialNumber = 1;
      line.stateCode = "00";
      db_->salesHistoryItemDao().insertOne(line);
    }
  }
};

TEST_F(ReprintTest, PrintReceiptReprintsTheExactReceiptAsACopy) {
  // A-100 and A-1001 share a prefix, so the "A-10" case shows that a number must match whole. DUP
  // belongs to two sales, and NO-METHOD is a card payment without a method.
  sale(1, "A-100", "001", "CASH");
  sale(2, "A-1001", "002", "CARD");
  sale(3, "A-200", "002", "CARD", "2");  // a cancelled card payment
  sale(4, "DUP", "001", "CASH");
  sale(5, "DUP", "001", "CASH");
  sale(6, "NO-METHOD", "002", std::nullopt);
  // With the store copy switched off, a card payment prints two pages: the customer copy, then the
  // company copy.
  setting("PRINT", "CARD_RECEIPT_STORE_YN", {{1, "0"}});
  struct Case {
    const char* what;
    Json params;
    std::string answer;
    std::vector<std::string> pages;  // a text each page holds
  };
  // The cancellation prints only its -3 line on both copies. The cash case finds "taken=5" because
  // the 5000 taken amount, in the culture's money format, starts with 5.
  const Case cases[] = {
      {"a cash receipt with taken amount and change", {{"receiptNo", "A-100"}}, "200 success",
       {"company=false taken=5"}},
      {"a card payment prints its copies", {{"receiptNo", "A-1001"}}, "200 success",
       {"RECEIPT A-1001 PAYMENT_TYPE_CARD store=false customer=true",
        "company=true"}},
      {"a cancellation lists only its negative lines", {{"receiptNo", "A-200"}},
       "200 success", {"rows=[-3]", "rows=[-3]"}},
      {"a partial number matches nothing", {{"receiptNo", "A-10"}}, "404 Receipt not found",
       {}},
      {"a number of two sales is refused", {{"receiptNo", "DUP"}}, "409 ", {}},
      {"no number", Json::object(), "400 Missing receiptNo", {}},
      {"an empty number", {{"receiptNo", ""}}, "400 Missing receiptNo", {}},
      {"a card payment without its method", {{"receiptNo", "NO-METHOD"}}, "500 ", {}},
      {"a number of the wrong kind", {{"receiptNo", 100}}, "500 ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only calls are cleared; this fixture sets no failures.
    onEngine([&] { platform_->calls.clear(); });
    const std::string answer =
        run([params = c.params] { return DevicePrint::printReceipt(params); });
    EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << answer;
    std::vector<std::string> pages = onEngine([&] { return platform_->printed(); });
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
      EXPECT_NE(pages[i].find(c.pages[i]), std::string::npos) << pages[i];
  }
  // A required term the term map lacks stops the receipt before anything prints.
  BaseBL::setReceiptLang({{5097, "Bill"}});
  onEngine([&] { platform_->calls.clear(); });
  EXPECT_EQ(run([] { return DevicePrint::printReceipt(Json{{"receiptNo", "A-100"}}); }),
            "500 Receipt term 1443 is missing");
  EXPECT_TRUE(onEngine([&] { return platform_->printed(); }).empty());
}

TEST_F(ReprintTest, PaymentReceiptOnlyForASplitSale) {
  // The payment receipt prints SALE_NUMBER and then one {RECEIPT_NUMBER} per PAYMENT_ITEM_LIST row
  // through PROW, so a split sale shows each receipt number in order.
  entity::TemplateItem payments;
  payments.templateItemId = "PAYR";
  payments.name = "PAYR";
  payments.template_ =
      "<@START>\nPAYMENTS <@@SALE_NUMBER@@> "
      "<@@CMD_LIST TEMPLATE=PROW DATA_KEY=PAYMENT_ITEM_LIST@@>\n<@END>";
  payments.cut = "1";
  payments.stateCode = "00";
  db_->templateItemDao().insertOne(payments);
  entity::TemplateItem row = payments;
  row.templateItemId = "PROWID";
  row.name = "PROW";
  row.template_ = "{<@@RECEIPT_NUMBER@@>}";
  db_->templateItemDao().insertOne(row);
  // TEMPLATE_RECEIPT selects PAYR for the payment receipt.
  setting("TEMPLATE", "TEMPLATE_RECEIPT", {{1, "PAYR"}});

  sale(1, "SPLIT-1", "001", "CASH");
  // A second payment of sale 1, with account serial 2 and its own receipt number, makes sale 1 a
  // split sale.
  entity::SalesAccountHistory second = *db_->salesAccountHistoryDao().findById("P1");
  second.id = "P1b";
  second.salesAccountSerialNumber = 2;
  second.receiptNumber = "SPLIT-2";
  db_->salesAccountHistoryDao().insertOne(second);
  sale(2, "SINGLE", "001", "CASH");
  sale(3, "OPEN", "001", "CASH");
  // Clears the transmit flag of P3, so asking for OPEN reprints the ordinary receipt instead of a
  // payment list.
  db_->database().exec("UPDATE SL1_SLS_ACC_HIS SET SALE_TX_YN = 0 WHERE ID = 'P3'");

  struct Case {
    const char* what;
    std::string receiptNo;
    std::string answer;
    std::vector<std::string> pages;
  };
  // Asking by the second receipt number still lists both payments, the first one first. A sale
  // with a single payment answers success and prints nothing.
  const Case cases[] = {
      {"a split sale lists its payments", "SPLIT-2", "200 success",
       {"PAYMENTS 20260305_S1 {SPLIT-1}{SPLIT-2}"}},
      {"a single payment prints nothing", "SINGLE", "200 success", {}},
      {"a payment not in a sale reprints its receipt", "OPEN", "200 success",
       {"RECEIPT OPEN PAYMENT_TYPE_CASH"}},
      {"an unknown number", "NONE", "404 Receipt not found", {}},
      {"no number", "", "400 Missing receiptNo", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    onEngine([&] { platform_->calls.clear(); });
    Json params = {{"receiptNo", c.receiptNo}};
    // Here the whole answer is compared, not a prefix.
    EXPECT_EQ(run([params] { return DevicePrint::printPaymentReceipt(params); }), c.answer);
    std::vector<std::string> pages = onEngine([&] { return platform_->printed(); });
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
      EXPECT_NE(pages[i].find(c.pages[i]), std::string::npos) << pages[i];
  }
}

TEST_F(ReprintTest, RewardKeysOnlyFromARewardObject) {
  sale(1, "R-1", "002", "CARD");
  struct Case {
    const char* what;
    std::optional<std::string> data8;
    Json qr;  // none: no reward keys at all
  };
  // The reward's QR text joins rewardId, tokenId and tokenAmount, with the number 12.5 written as
  // its JSON text. Plain text, a JSON array or no stored value add no reward keys.
  const Case cases[] = {
      {"a reward", R"({"rewardId":"RW","tokenId":"TK","tokenAmount":12.5,"exchangeRate":3})",
       "reward:RW:TK:12.5"},
      {"a plain identity number", "900101", nullptr},
      {"a text that is no object", "[1,2]", nullptr},
      {"nothing stored", std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // data8 of the sale header holds the reward text; it is rewritten and saved for each case.
    entity::SalesHistory header = *db_->salesHistoryDao().findByKey(kDay, 1);
    header.data8 = c.data8;
    db_->salesHistoryDao().updateOne(header);
    entity::SalesAccountHistory payment = *db_->salesAccountHistoryDao().findById("P1");
    Json map = onEngine([&] {
      // getMap runs before setRewardQR so that IS_CANCEL, which setRewardQR checks, is already in
      // the map. The second getMap returns the map with the reward keys still in it.
      PrintMapData& builder = PrintMapData::instance();
      builder.createReceiptData(payment, std::vector<entity::SalesHistoryItem>());
      builder.getMap();
      builder.setRewardQR();
      return builder.getMap();
    });
    // A null expected QR means none of the reward keys may be present.
    if (c.qr.is_null()) {
      EXPECT_FALSE(map.contains("QR_CODE"));
      EXPECT_FALSE(map.contains("REWARD_AMT"));
    } else {
      EXPECT_EQ(map["QR_CODE"], c.qr);
      EXPECT_EQ(map["TOKEN_AMT"], 12.5);
      EXPECT_EQ(map["EXCHANGE_RATE"], 3);
    }
  }
}

TEST_F(ReprintTest, SaleReceiptKeysFromTheDetailRowAndTheProcessorReply) {
  sale(1, "R-1", "002", "CARD");
  // 9359 is the text for a voluntary identity, and 9462 is the title appended to EMP_NAME.
  BaseBL::setReceiptLang({{9359, "Voluntary"}, {9462, "Sir"}});
  const CultureManager& culture = CultureManager::instance();
  struct Case {
    const char* what;
    std::optional<std::string> vanMessage;  // none: no detail row
    std::string identityType;
    std::string identity;
    std::string sectionCode;
    std::optional<std::string> packing;
    bool brand;
    Json expected;  // key -> value; a null value: the key is absent
  };
  // Case 1: the authorised amount is the 2000 total plus the 150 fee, 2150, and batch 42 prints as
  // "000042" while the raw pair "batchId" keeps "42". Case 2: the processor's own 1900 wins and
  // its seven-digit batch stays as it is. Without a detail row, the amount is the 2000 total.
  const std::vector<Case> cases = {
      {"pairs, padded batch, fee on top of the total",
       "aid=A0001;batchId=42;rrn=R9;stan=77;secureReference=SR;transactionFee=150;", "CC",
       "4111111111111111", "002", std::nullopt, false,
       {{"AID", "A0001"}, {"BATCH_ID", "000042"}, {"RRN", "R9"}, {"STAN", "77"},
        {"SECURE_REF", "SR"}, {"batchId", "42"},
        {"AUTHORIZED_AMOUNT", culture.currencyFormat(2150)},
        {"TRANSACTION_FEE", culture.currencyFormat(150)}, {"IS_PACKING", nullptr}}},
      {"the processor's own authorised amount, a seven-digit batch", "authorizedAmount=1900;batchId=1234567;",
       "CRI", "01012345678", "002", std::nullopt, false,
       {{"AUTHORIZED_AMOUNT", culture.currencyFormat(1900)}, {"BATCH_ID", "1234567"},
        {"TRANSACTION_FEE", culture.currencyFormat(0)}, {"AID", nullptr}}},
      {"no detail row", std::nullopt, "VI", "", "002", std::nullopt, false,
       {{"AUTHORIZED_AMOUNT", culture.currencyFormat(2000)}, {"IDENTITY_NUMBER", "Voluntary"},
        {"EMP_NAME", nullptr}, {"PAGER_NUMBER", nullptr}}},
      {"brand kiosk, a packed order", "", "CC", "", "002", R"({"isPacking":true})", true,
       {{"IS_PACKING", "1"}, {"EMP_NUMBER", "E7"}, {"EMP_NAME", "Lee Kim Sir"},
        {"PAGER_NUMBER", "0042"}, {"ORDER_MEMO", "no ice"}, {"TOKEN_ID", nullptr}}},
      {"brand kiosk, not packed", "", "CC", "", "002", R"({"isPacking":false})", true,
       {{"IS_PACKING", nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous case's detail row, so a case without one finds none.
    db_->database().exec("DELETE FROM SL1_SLS_ACC_HIS_DTL");
    if (c.vanMessage) {
      entity::SalesAccountHistoryDetails detail;
      detail.id = "P1";
      detail.commonDate = kDay;
      detail.saleSerialNumber = 1;
      detail.salesAccountSerialNumber = 1;
      // data1 carries the processor's "key=value;" pairs. data11 fills EMP_NUMBER, data18
      // PAGER_NUMBER and data19 ORDER_MEMO. data13, data12 and the 9462 term make EMP_NAME, here
      // "Lee Kim Sir".
      detail.data1 = *c.vanMessage;
      detail.data11 = "E7";
      detail.data12 = "Kim";
      detail.data13 = "Lee";
      detail.data18 = "0042";
      detail.data19 = "no ice";
      db_->salesAccountHistoryDetailsDao().insertOne(detail);
    }
    entity::SalesHistory header = *db_->salesHistoryDao().findByKey(kDay, 1);
    // data9 holds the order's packing JSON, which is read only under the brand flag.
    header.data9 = c.packing;
    db_->salesHistoryDao().updateOne(header);
    entity::SalesAccountHistory payment = *db_->salesAccountHistoryDao().findById("P1");
    // These payment fields change only on the copy handed to the builder, not in the database.
    payment.cashReceiptIdentifyTypeCode = c.identityType;
    payment.cashReceiptIdentifyNumber = c.identity;
    payment.paymentSectionCode = c.sectionCode;
    // The brand flag is set only around the build and cleared before the checks, so no later case
    // or test sees it.
    BuildConfig::IS_ZUVRA = c.brand;
    Json map = onEngine([&] {
      PrintMapData& builder = PrintMapData::instance();
      builder.createReceiptData(payment, std::vector<entity::SalesHistoryItem>());
      return builder.getMap();
    });
    BuildConfig::IS_ZUVRA = false;
    // A null expected value means the key must be absent, not merely null.
    for (const auto& [key, value] : c.expected.items()) {
      if (value.is_null())
        EXPECT_FALSE(map.contains(key)) << key;
      else
        EXPECT_EQ(map.value(key, Json()), value) << key;
    }
    // Masked identities are checked against OrderCheck's own masks, so the test does not depend on
    // their exact output.
    if (c.identityType == "CC" && !c.identity.empty())
      EXPECT_EQ(map["IDENTITY_NUMBER"], OrderCheck::maskCreditCard(c.identity));
    if (c.identityType == "CRI") EXPECT_EQ(map["IDENTITY_NUMBER"], OrderCheck::maskTelNo(c.identity));
  }
  // Under the brand flag a packing field that is not JSON stops the receipt.
  entity::SalesHistory header = *db_->salesHistoryDao().findByKey(kDay, 1);
  header.data9 = "packed!";
  db_->salesHistoryDao().updateOne(header);
  entity::SalesAccountHistory payment = *db_->salesAccountHistoryDao().findById("P1");
  BuildConfig::IS_ZUVRA = true;
  EXPECT_ANY_THROW(onEngine([&] {
    PrintMapData::instance().createReceiptData(payment, std::vector<entity::SalesHistoryItem>());
    PrintMapData::instance().getMap();
  }));
  BuildConfig::IS_ZUVRA = false;
}

TEST_F(DevicePrintTest, OpenWayReceiptsShowTheUserTextOfTheResultCode) {
  struct Case {
    const char* what;
    Json map;
    Json message, printMessage;
  };
  // A result code with no user text becomes "(05)", and a present print message is blanked.
  // Without a code the message becomes empty, and a null or missing print message stays that way.
  const Case cases[] = {
      {"a result code without a user text", {{"VAN_MESSAGE", "resCode=05;rrn=1"}, {"VAN_PRINT_MESSAGE", "raw"}},
       "(05)", ""},
      {"no result code", {{"VAN_MESSAGE", "rrn=1"}, {"VAN_PRINT_MESSAGE", nullptr}}, "", nullptr},
      {"no message", Json::object(), "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json map = c.map;
    onEngine([&] { PrintMapData::transformForOpenWay(map); });
    EXPECT_EQ(map["VAN_MESSAGE"], c.message);
    if (c.printMessage.is_null()) {
      EXPECT_TRUE(!map.contains("VAN_PRINT_MESSAGE") || map["VAN_PRINT_MESSAGE"].is_null());
    } else {
      EXPECT_EQ(map["VAN_PRINT_MESSAGE"], c.printMessage);
    }
  }
}

TEST_F(DevicePrintTest, CardFailureMapsSignsCurrencyAndBatch) {
  struct Case {
    const char* what;
    std::string appType;
    std::optional<std::string> currency, batch;
    Json expected;
  };
  // Currency 398 maps to "KZT" and batch "123" pads to "000123". A cancellation negates the
  // amounts and leaves the seven-digit batch as it is. "abc" falls back to the terminal's currency
  // and sets no BATCH_ID.
  const Case cases[] = {
      {"an approval", "1", "398", "123",
       {{"CURRENCY", "KZT"}, {"BATCH_ID", "000123"}, {"IS_FAILED", "true"}, {"START", "Receipt"}}},
      {"a cancellation", "2", "999", "1234567",
       {{"IS_CANCEL", "true"}, {"BATCH_ID", "1234567"}}},
      {"a currency that is no number", "1", "abc", std::nullopt, Json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResVan result;
    result.appType = c.appType;
    result.amount = 1000;
    result.tax = 100;
    result.currencyCode = c.currency;
    result.batchId = c.batch;
    result.authorizedAmount = "1100";
    result.cardNo = "1234567812345678";
    Json map = onEngine([&] {
      PrintMapData& builder = PrintMapData::instance();
      // createReceiptData with no payment resets the builder and writes the common keys, so
      // getReceiptMap masks the reply's card number for IDENTITY_NUMBER.
      builder.createReceiptData(std::nullopt, std::vector<entity::SalesHistoryItem>());
      return builder.getReceiptMap("R-9", result);
    });
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(map[key], value) << key;
    // A negative amount shows as a leading '-' in the formatted text, and only appType "2" may
    // produce one.
    const bool negative = map["ORDER_TOTAL_AMOUNT"].get<std::string>().rfind('-', 0) == 0;
    EXPECT_EQ(negative, c.appType == "2");
    EXPECT_EQ(map["AUTHORIZED_AMOUNT"].get<std::string>().rfind('-', 0) == 0, c.appType == "2");
    if (std::string(c.what) == "a currency that is no number") {
      EXPECT_EQ(map["CURRENCY"], onEngine([] { return OperationBL::instance().getCurrency(); }));
      EXPECT_FALSE(map.contains("BATCH_ID"));
    }
    // Unlike getMap, getReceiptMap stamps no times, so ORDER_TIME stays absent.
    EXPECT_FALSE(map.contains("ORDER_TIME"));
    EXPECT_EQ(map["RECEIPT_NUMBER"], "R-9");
  }
}

TEST_F(DevicePrintTest, CashierOutRowsThreePerTotal) {
  BaseBL::setReceiptLang({{1585, "Sales"}, {9405, "Approved"}, {9407, "Cancelled"}});
  // No cancelCount is given, so each cancelled row counts 0, while its amount still comes from
  // cancelPayment.
  const Json total = {{"sumCount", 3}, {"sumAmount", 300}, {"approvalCount", 2},
                      {"approvalAmount", 400}, {"cancelPayment", -100}};
  Json card = total;
  card["paymentMethodName"] = "Card";
  // cashInCountSum 1.5 is not an integer and prints "0". batchId 42 pads to "000042", and
  // reconciled false adds no RECONCILIATION.
  const Json data = {{"batchId", 42},
                     {"reconciled", false},
                     {"cashOutCountSum", 3},
                     {"cashInCountSum", 1.5},
                     {"getCashierOutSalesMethodTotal", total},
                     {"getCashierOutPaymentMethodTotal1", Json::array({card})},
                     {"getCashierOutPaymentMethodTotal2", Json::array({total})},
                     {"getCashierOutPaymentMethodTotal3", Json::array()}};
  Json map = onEngine([&] {
    PrintMapData::instance().createFinishBusinessData(data);
    return PrintMapData::instance().getMap();
  });
  auto rows = [](const Json& list) {
    std::vector<std::string> out;
    for (const Json& r : list)
      out.push_back(r["ITEM_PRODUCT_NAME"].get<std::string>() + "|" + r["ITEM_QTY"].get<std::string>());
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(rows(map["SALES_TOTAL_ITEM_LIST"]), (V{"Sales|3", " -Approved|2", " -Cancelled|0"}));
  EXPECT_EQ(rows(map["PAYMENT_TOTAL_ITEM_LIST_TOTAL"]),
            (V{"Card|3", " -Approved|2", " -Cancelled|0"}));
  // The second list's entry has no name, so only its approved and cancelled rows appear. The third
  // list is empty, so its key is absent.
  EXPECT_EQ(rows(map["PAYMENT_TOTAL_ITEM_LIST_BY_PAYMENT"]), (V{" -Approved|2", " -Cancelled|0"}))
      << "an entry without a name has no first row";
  EXPECT_FALSE(map.contains("PAYMENT_TOTAL_ITEM_LIST_BY_CARD_COMPANY"));
  EXPECT_EQ(map["BATCH_ID"], "000042");
  EXPECT_FALSE(map.contains("RECONCILIATION"));
  EXPECT_EQ(map["CASH_OUT_COUNT"], "3");
  EXPECT_EQ(map["CASH_IN_COUNT"], "0");

  // Each required list and each required term stops the report.
  for (const char* key : {"getCashierOutSalesMethodTotal", "getCashierOutPaymentMethodTotal1",
                          "getCashierOutPaymentMethodTotal2", "getCashierOutPaymentMethodTotal3"}) {
    Json missing = data;
    missing.erase(key);
    EXPECT_THROW(onEngine([&] { PrintMapData::instance().createFinishBusinessData(missing); }),
                 std::runtime_error)
        << key;
  }
  // Without term 9407 the cancelled label cannot be built, and the report throws.
  BaseBL::setReceiptLang({{1585, "Sales"}, {9405, "Approved"}});
  EXPECT_THROW(onEngine([&] { PrintMapData::instance().createFinishBusinessData(data); }),
               std::runtime_error);
}

TEST_F(DevicePrintTest, TheDomainReachesTheCommandsByName) {
  const std::string orderId = storedOrder();
  Json answer = answerOf([&] {
    // invoke answers with a variant holding the command's awaitable, which is spawned here as
    // run() does. An unknown name such as "isK9" gives no answer.
    std::optional<Domain::Answer> found = DevicePrint::invoke("printBill", {{"orderId", orderId}});
    EXPECT_TRUE(found);
    return Reply::spawn(Engine::instance().executor(),
                        std::get<asio::awaitable<Json>>(std::move(*found)));
  });
  EXPECT_EQ(Pelmo::resCode(answer), 200);
  EXPECT_FALSE(onEngine([] { return DevicePrint::invoke("isK9", Json::object()).has_value(); }));
}

TEST_F(DevicePrintTest, PrinterSettingsCarryTheirDefaults) {
  // Only the receipt printer is set, at positions 1, 2, 6 and 8. Every kitchen field and the
  // language come from their defaults.
  setting("DEV", "RECEIPT_PRINTER", {{1, "001"}, {2, "02"}, {6, "/dev/pts/9"}, {8, "9600"}});
  Json settings = onEngine([] { return DevicePrint::printerSettings(); });
  EXPECT_EQ(settings["receiptPrinterModel"], "001");
  EXPECT_EQ(settings["receiptPrinterType"], "02");
  EXPECT_EQ(settings["receiptPrinterPort"], "/dev/pts/9");
  EXPECT_EQ(settings["receiptPrinterPortSpeed"], "9600");
  EXPECT_EQ(settings["kitchenPrinterModel"], "000");
  EXPECT_EQ(settings["kitchenPrinterType"], "03");
  EXPECT_EQ(settings["kitchenPrinterMaxChar"], "32");
  EXPECT_EQ(settings["kitchenPrinterPort"], "COM1");
  EXPECT_EQ(settings["kitchenPrinterPortSpeed"], "57600");
  EXPECT_EQ(settings["language"], "KOR");
}

TEST_F(DevicePrintTest, AChangedPrinterSettingReachesThePlatformWithItsDefaults) {
  // Stores kitchen model K1 with speed 57600. The saved neighbours are put back at the end, so
  // later tests see them as before.
  setting("DEV", "KITCHEN_PRINTER", {{1, "K1"}, {8, "57600"}});
  const Settings::Neighbours saved = onEngine([] { return Settings::neighbours(); });
  onEngine([] { installPrinting(); });
  // Registers the settings domain under "settings" for this scope, so Pelmo::invoke can reach
  // settings.set.
  pelmo::testing::ScopedDomain settingsDomain("settings", Settings::instance());
  const Json answer = answerOf([] {
    return Pelmo::invoke("settings.set", Json{{"printer.kitchen.portSpeed", "9600"}});
  });
  EXPECT_EQ(Pelmo::resCode(answer), 200);
  // Drained twice so that work queued while the first drain runs has also finished before the
  // platform's calls are read.
  pelmo::testing::drainEngine();
  pelmo::testing::drainEngine();
  const std::vector<Json> setUps = onEngine([this] {
    std::vector<Json> out;
    for (const auto& call : platform_->calls)
      if (call.name == "device.initPrinter") out.push_back(call.params);
    return out;
  });
  // Exactly one device.initPrinter call must carry the merged setting: the new speed, the stored
  // model K1, and defaults for the receipt printer and the language.
  ASSERT_EQ(setUps.size(), 1u);
  EXPECT_EQ(setUps[0]["kitchenPrinterPortSpeed"], "9600");
  EXPECT_EQ(setUps[0]["kitchenPrinterModel"], "K1");
  EXPECT_EQ(setUps[0]["receiptPrinterModel"], "000");
  EXPECT_EQ(setUps[0]["language"], "KOR");
  onEngine([&] { Settings::neighbours() = saved; });
}

}  // namespace
}  // namespace pelmo::serviceprint
