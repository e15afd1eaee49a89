// The fiscal commands and their runner against the fiscal register simulator over loopback.
#include "tender/Crm.h"

#include <gtest/gtest.h>

#include <regex>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/TemplateItemDao.h"
#include "device/serviceprint/testing/PrintPlatform.h"
#include "device/serviceprint/testing/PtyPair.h"
#include "pelmo/testing/NestedJson.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Harness.h"
#include "WebKassaSim.h"
#include "ext/webkassa/ReqWebKassa.h"
#include "ext/webkassa/WebKassaRestClient.h"

namespace qrfiscal {
namespace {

using restsim::HttpReply;
using restsim::WebKassaSim;

// Stands in for the print service: records what would have been printed.
class RecordingPrinter : public pelmo::CrmPrinter {
 public:
  // Keeps every map it is handed, in order, so tests can count tickets and read fields such as
  // IS_COPY and PAY_METHOD_CD; nothing reaches a real device.
  asio::awaitable<void> receiptPrint(Json map) override {
    printed.push_back(std::move(map));
    co_return;
  }
  // Counts calls only; the seeded sale check expects exactly one after one successful sale check.
  void nextPrint() override { ++nextPrints; }
  std::vector<Json> printed;
  int nextPrints = 0;
};

// Google Test builds a new fixture for each test, so every test starts with its own catalog world,
// simulator, recorder and command runner.
class CrmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both client timeouts are 2000 ms; the http 500, closed-connection and not-JSON cases below
    // end as "Fail" answers rather than hanging the test.
    pelmo::webkassa::WebKassaRestClient::setOptions(
        {std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)});
    pelmo::Engine::instance().run([this] {
      // Runs before any command, so each test's first fiscal call goes through Authorize; the
      // route lists below all begin with it.
      pelmo::webkassa::ReqWebKassa::initWebKassaToken();
      cashBox(WebKassaSim::kLogin, WebKassaSim::kPassword);
      // Registers cash and the fiscal method PM-CRM as payment settings; the sale's cash section
      // later maps to PaymentType 0, and the masters are stored under PM-CRM.
      world_.setting("PAY", "PM-CASH", {{1, "1"}});
      world_.basicData("PAY_MTHD", "KRC001", {{1, "1"}}, "PM-CASH", "Cash");
      world_.setting("PAY", "PM-CRM", {{1, "1"}});
      // Gives the store a name and registration number before any ticket or report text is built
      // from it.
      pelmo::entity::Store store = world_.store();
      store.storeName = "Kiosk Cafe";
      store.businessRegistrationNumber = "BRN-7";
      world_.db().storeDao().updateOne(store);
      // The receipt terms the fiscal ticket and report texts use.
      pelmo::BaseBL::TermMap terms;
      // Every term becomes "T" plus its number, so rendered texts can be matched exactly; for
      // example the pty test expects "T9405" as the rendered transaction type and "T6498 : CHK-1"
      // in the answer.
      for (int number : {9703, 9588, 9595, 9872, 5375, 6498, 9404, 9405, 9406, 9407, 1612, 9398, 1713,
                         9421, 9419, 9420, 1584, 5272, 1645, 9873, 9874, 1775, 9875, 9876, 9881, 9877,
                         9878, 9879, 9880, 6235, 9499, 9618, 9617, 9611, 5274, 9600})
        terms[number] = "T" + std::to_string(number);
      // The term map stays set for the process; TearDown clears it so the next test starts from an
      // empty map.
      pelmo::BaseBL::setReceiptLang(std::move(terms));
    });
  }
  void TearDown() override { pelmo::BaseBL::clearTermMaps(); }

  // Rewrites the one KZT301 method row; field 2 names fields 3 to 6 in order (id, password, cash
  // box CB-42, simulator URL). Tests call it again to swap in a wrong or empty password.
  void cashBox(const std::string& id, const std::string& pw) {
    world_.basicData("PAY_MTHD", "KZT301",
                     {{1, "1"}, {2, "ID|PW|CASHBOX|URL"}, {3, id}, {4, pw}, {5, "CB-42"}, {6, sim_.baseUrl()}},
                     "PM-CRM", "WebKassa");
  }

  // The lambda holds copies of method and params, so the command it starts does not depend on the
  // caller's arguments.
  Json invoke(const std::string& method, std::optional<Json> params) {
    return await<Json>([this, method, params]() { return crm_.invoke(method, params); });
  }

  // Every answer carries common.resCode; the tests expect 0 and 200 for success, 400 for bad
  // lookups, 500 for refusals and type errors, -1 for transport or login failures and -2 for
  // missing login data.
  static std::int64_t code(const Json& answer) { return answer["common"]["resCode"].get<std::int64_t>(); }
  static std::string message(const Json& answer) { return answer["common"]["resMessage"].get<std::string>(); }

  // substr(5) drops the first five characters, the prefix the expected names leave out, so targets
  // compare as "Authorize" or "Cashbox/ShiftHistory"; a target shorter than five characters would
  // throw std::out_of_range.
  std::vector<std::string> routes() {
    std::vector<std::string> names;
    for (const auto& request : sim_.requests()) names.push_back(request.target.substr(5));
    return names;
  }

  // A cash sale of two items at 1500 (5000 taken, 2000 change) with receipt "R-100", and a
  // void appended above the header's serial numbers.
  struct ExtraPayment {
    // Becomes the extra row's paymentSectionCode; the mix test relies on several sections sharing
    // one PaymentType.
    std::string section;
    // The extra row's totalAmount; its taken and change amounts are always 0.
    double total;
    // The extra row's orderDiscountAmount; positive takes money off, negative adds it.
    double orderDiscount;
  };

  // With five extras the header's salesAccountSerialNumber is 6: the cash row is 1 and the extras
  // take 2 to 6, while a void's payment sits at 100.
  void seedSale(bool withVoid = false, std::vector<ExtraPayment> extra = {}, double cashOrderDiscount = 0) {
    pelmo::Engine::instance().run([this, withVoid, extra, cashOrderDiscount] {
      world_.group("G1", "Drinks");
      world_.put(world_.item("IT-1", "Ayran"));
      // Set before any check is built; the position checks then expect a positive Tax and TaxType
      // 100.
      world_.basicData("CF", "CF101", {{2, "12"}}, "TAX-0");
      auto& db = world_.db();
      pelmo::entity::SalesHistory sale;
      sale.id = "S-1";
      sale.commonDate = "20261214";
      sale.saleSerialNumber = 1;
      sale.itemSerialNumber = 1;
      sale.salesAccountSerialNumber = 1 + static_cast<std::int64_t>(extra.size());
      sale.synchronizedYn = true;
      sale.stateCode = "00";
      db.salesHistoryDao().insertOne(sale);
      // Every item row is IT-1 at price 1500 with taxAmount0 321, under sale serial 1 of 20261214;
      // only id, serial, quantity and discount vary.
      const auto line = [&db](std::string id, std::int64_t sno, double qty, double discount) {
        pelmo::entity::SalesHistoryItem row;
        row.id = std::move(id);
        row.commonDate = "20261214";
        row.saleSerialNumber = 1;
        row.itemSerialNumber = sno;
        row.itemId = "IT-1";
        row.quantity = qty;
        row.price = 1500;
        row.taxAmount0 = 321;
        row.discountAmount = discount;
        row.stateCode = "00";
        db.salesHistoryItemDao().insertOne(row);
      };
      // Section defaults to "001", the cash section, and order discount to 0, so plain calls make
      // cash rows.
      const auto payment = [&db](std::string id, std::int64_t sno, double total, double taken, double change,
                                 std::string receipt, std::string section = "001", double orderDiscount = 0) {
        pelmo::entity::SalesAccountHistory row;
        row.id = std::move(id);
        row.commonDate = "20261214";
        row.saleSerialNumber = 1;
        row.salesAccountSerialNumber = sno;
        row.paymentSectionCode = std::move(section);
        row.orderDiscountAmount = orderDiscount;
        row.totalAmount = total;
        row.takenAmount = taken;
        row.changeAmount = change;
        row.receiptNumber = std::move(receipt);
        row.stateCode = "00";
        db.salesAccountHistoryDao().insertOne(row);
      };
      // 2 × 1500 plus the 100 markup makes the 3100 total below, and the check sends Discount 0
      // with Markup 100.
      line("L-1", 1, 2, -100);  // a negative discount is a markup
      // Receipt "R-100" is the only key the commands look up; taken 5000 and change 2000 are sent
      // as the cash payment Sum and as Change.
      payment("P-1", 1, 3100, 5000, 2000, "R-100", "001", cashOrderDiscount);
      int n = 0;
      for (const auto& more : extra) {
        ++n;
        // Extras get serials 2 onward and receipts X-1, X-2 and so on, so none collides with
        // "R-100" in lookups.
        payment("P-X" + std::to_string(n), 1 + n, more.total, 0, 0, "X-" + std::to_string(n), more.section,
                more.orderDiscount);
      }
      if (withVoid) {
        // The void stores quantity -2 at price 1500 and a -3100 payment; the return check sends
        // Count 2 at Price -1500 and Payments Sum 3100.
        line("L-2", 2, -2, 0);
        payment("P-2", 100, -3100, -3100, 0, "R-100-V");
      }
    });
  }

  // Declared before crm_ so members are built in the order crm_ needs: printer_ already exists
  // when crm_ takes it.
  pelmo::testing::CatalogWorld world_;
  WebKassaSim sim_;
  RecordingPrinter printer_;
  pelmo::Crm crm_{printer_};
};

TEST_F(CrmTest, MoneyOperationLogsInFirstAndLogsTheRunWithoutSecrets) {
  // Answering 0 takes one Authorize and then MoneyOperation; the sent body carries the first
  // issued token and cash box CB-42.
  const Json answer = invoke("crmMoneyOperation", Json{{"operationType", 1}, {"sum", 100.5}});

  ASSERT_EQ(code(answer), 0) << answer.dump();
  EXPECT_EQ(Json::parse(message(answer)), answer["content"]);
  EXPECT_EQ(answer["content"]["Data"]["Sum"], 100.5);
  EXPECT_EQ(routes(), (std::vector<std::string>{"Authorize", "MoneyOperation"}));
  const Json sent = Json::parse(sim_.requests("MoneyOperation")[0].body);
  EXPECT_EQ(sent["Token"], sim_.tokens()[0]);
  EXPECT_EQ(sent["CashboxUniqueNumber"], "CB-42");
  // The external number is checked only by shape: eight digits, underscore, six digits, then "_1".
  EXPECT_TRUE(std::regex_match(sent["ExternalCheckNumber"].get<std::string>(), std::regex(R"(\d{8}_\d{6}_1)")));

  // One command leaves two master rows, the request and the response, that share one approval
  // transaction number; only the second carries response code "0".
  const auto masters = masterRows(world_);
  ASSERT_EQ(masters.size(), 2u);
  for (const auto& row : masters) {
    EXPECT_EQ(row.requestType, "T");
    EXPECT_EQ(row.amount, "0");
    EXPECT_EQ(row.paymentCode, "PM-CRM");
    EXPECT_EQ(row.approvalTransactionNumber, masters[0].approvalTransactionNumber);
  }
  EXPECT_EQ(masters[1].responseCode, "0");
  // The login name, as the approval log's card scrub stores a device code.
  EXPECT_TRUE(masters[1].deviceCode->starts_with("cashie")) << *masters[1].deviceCode;
  // Four log rows, srType alternating as "0101", each opening with "[WebKassa]{"; the password and
  // token never appear in clear, only as "********".
  const auto rows = srRows(world_);
  ASSERT_EQ(rows.size(), 4u);
  std::string kinds;
  for (const auto& row : rows) {
    EXPECT_TRUE(row.logData->starts_with("[WebKassa]{")) << *row.logData;
    EXPECT_EQ(row.logData->find(WebKassaSim::kPassword), std::string::npos);
    EXPECT_EQ(row.logData->find(sim_.tokens()[0]), std::string::npos);
    kinds += *row.srType;
  }
  EXPECT_EQ(kinds, "0101");
  EXPECT_NE(rows[0].logData->find("Password: ********"), std::string::npos);
  EXPECT_NE(rows[1].logData->find("Token: ********"), std::string::npos);
}

// Error code 2 on the first try leads to one more Authorize and a retry with the second token, and
// the command still answers 0.
TEST_F(CrmTest, ARejectedTokenGetsOneLoginMoreAndNoSecond) {
  sim_.queueErrors("MoneyOperation", Json::array({{{"Code", 2}, {"Text", "expired"}}}));
  const Json once = invoke("crmMoneyOperation", Json::object());
  ASSERT_EQ(code(once), 0) << once.dump();
  EXPECT_EQ(routes(), (std::vector<std::string>{"Authorize", "MoneyOperation", "Authorize", "MoneyOperation"}));
  EXPECT_EQ(Json::parse(sim_.requests("MoneyOperation")[1].body)["Token"], sim_.tokens()[1]);

  // Code 3 also earns one fresh login, but the retry's code 2 is not retried again: the run ends
  // with -1 and four MoneyOperation requests in total, two for each command.
  sim_.queueErrors("MoneyOperation", Json::array({{{"Code", 3}, {"Text", "stale"}}}));
  sim_.queueErrors("MoneyOperation", Json::array({{{"Code", 2}, {"Text", "still stale"}}}));
  const Json twice = invoke("crmMoneyOperation", Json::object());
  EXPECT_EQ(code(twice), -1);
  EXPECT_EQ(message(twice), "Login Fail (2) - still stale");
  EXPECT_EQ(sim_.requests("MoneyOperation").size(), 4u);
  EXPECT_EQ(masterRows(world_).back().responseCode, "-1");
}

// One scripted failure: script arranges the simulator, then the method runs with params and must
// answer code with a message beginning with message.
struct Failure {
  const char* name;
  std::function<void(WebKassaSim&)> script;
  const char* method;
  std::optional<Json> params;
  std::int64_t code;
  std::string message;  // a prefix
};

// The entries run in order against one fixture, simulator and runner, each script applied just
// before its own command.
TEST_F(CrmTest, FailuresAnswerTheirCodes) {
  const Failure failures[] = {
      {"skip as text", [](WebKassaSim&) {}, "crmShiftHistory", Json{{"skip", "1"}}, 500, "\"skip\": expected integer"},
      {"no parameters", [](WebKassaSim&) {}, "crmMoneyOperation", std::nullopt, 400, "No parameters"},
      {"sum as text", [](WebKassaSim&) {}, "crmMoneyOperation", Json{{"sum", "100"}}, 500, "\"sum\": expected number"},
      {"http 500",
       [](WebKassaSim& s) { s.script("MoneyOperation", HttpReply::json("{}", 500, "Internal Server Error")); },
       "crmMoneyOperation", Json::object(), -1, "Fail"},
      {"not JSON", [](WebKassaSim& s) { s.script("ShiftHistory", HttpReply::json("<html>")); }, "crmShiftHistory",
       Json::object(), -1, "Fail"},
      {"nested deeper than any stack",
       [](WebKassaSim& s) { s.script("ShiftHistory", HttpReply::json(pelmo::testing::nestedJsonText(300000))); },
       "crmShiftHistory", Json::object(), -1, "Fail"},
      {"refusal nested deeper than any stack",
       [](WebKassaSim& s) {
         // Even a 500 refusal whose body nests 300000 levels must end as -1 "Fail" with an object
         // as content.
         s.script("MoneyOperation", HttpReply::json(pelmo::testing::nestedJsonText(300000), 500, "Error"));
       },
       "crmMoneyOperation", Json::object(), -1, "Fail"},
      {"wrongly typed reply",
       [](WebKassaSim& s) { s.script("ShiftHistory", HttpReply::json(R"({"Data": {"Total": "two"}})")); },
       "crmShiftHistory", Json::object(), -1, "Fail"},
      {"connection closed",
       [](WebKassaSim& s) { s.script("MoneyOperation", HttpReply::closed()); },
       "crmMoneyOperation", Json::object(), -1, "Fail"},
      {"login refused", [](WebKassaSim& s) { s.script("Authorize", HttpReply::json("{}", 503, "Unavailable")); },
       "crmZreport", std::nullopt, -1, "Login Fail (-1) - "},
      {"refusal", [](WebKassaSim& s) { s.queueErrors("MoneyOperation", Json::array({{{"Code", 5}, {"Text", "Closed"}}})); },
       "crmMoneyOperation", Json::object(), 500, "[5] : Closed\n"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    failure.script(sim_);
    const Json answer = invoke(failure.method, failure.params);
    EXPECT_EQ(code(answer), failure.code) << answer.dump();
    EXPECT_TRUE(message(answer).starts_with(failure.message)) << message(answer);
    // Failed answers still carry an object as content, never null or an array.
    EXPECT_TRUE(answer["content"].is_object());
  }
}

// A refused password answers -1 with the service's code and text, after one run of two master
// rows.
TEST_F(CrmTest, WrongLoginDataAndMissingLoginData) {
  pelmo::Engine::instance().run([this] { cashBox(WebKassaSim::kLogin, "wrong"); });
  const Json wrong = invoke("crmShiftHistory", Json::object());
  EXPECT_EQ(code(wrong), -1);
  EXPECT_EQ(message(wrong), "Login Fail (1) - Wrong login or password");
  EXPECT_EQ(masterRows(world_).size(), 2u);

  // An empty password stops the command before any run starts: -2, no new master rows, and the
  // simulator still saw only the first Authorize.
  pelmo::Engine::instance().run([this] { cashBox(WebKassaSim::kLogin, ""); });
  const Json missing = invoke("crmShiftHistory", Json::object());
  EXPECT_EQ(code(missing), -2);
  EXPECT_EQ(message(missing), "This Employee's WebKassa Info Empty");
  EXPECT_EQ(masterRows(world_).size(), 2u);  // no run, no rows
  EXPECT_EQ(sim_.requests().size(), 1u);
}

TEST_F(CrmTest, ShiftHistoryDefaultsAndTheZReportRule) {
  // Empty params fall back to Skip 0 and Take 30; the simulator's history holds two shifts.
  const Json history = invoke("crmShiftHistory", Json::object());
  ASSERT_EQ(code(history), 0);
  const Json asked = Json::parse(sim_.requests("ShiftHistory")[0].body);
  EXPECT_EQ(asked["Skip"], 0);
  EXPECT_EQ(asked["Take"], 30);
  EXPECT_EQ(history["content"]["Data"]["Shifts"].size(), 2u);

  // With code 12 alone it is the only line; next to another code only the other is listed, so code
  // 5 gives "[5] : Other\n".
  const std::pair<Json, std::string> reports[] = {
      {Json::array(), ""},
      {Json::array({{{"Code", 12}, {"Text", "Shift closed"}}}), "[12] : Shift closed\n"},
      {Json::array({{{"Code", 12}, {"Text", "Shift closed"}}, {{"Code", 5}, {"Text", "Other"}}}), "[5] : Other\n"},
  };
  for (const auto& [errors, lines] : reports) {
    if (!errors.empty()) sim_.queueErrors("ZReport", errors);
    const Json answer = invoke("crmZreport", std::nullopt);
    if (lines.empty()) {
      EXPECT_EQ(code(answer), 0);
      EXPECT_NE(message(answer).find("Report No. : 12\n"), std::string::npos) << message(answer);
      // Compared as dumped text, so the sum must stay a floating-point value, written "100.0".
      EXPECT_EQ(answer["content"]["Data"]["PutMoneySum"].dump(), "100.0");
    } else {
      EXPECT_EQ(code(answer), 500);
      EXPECT_EQ(message(answer), lines);
    }
    // After every Z report, successful or refused, the token is no longer valid, so the next
    // command logs in again.
    EXPECT_FALSE(pelmo::Engine::instance().run([] { return pelmo::webkassa::ReqWebKassa::isWebKassaTokenValid(); }));
  }
  // Z reports answer with text only; none goes to the printer.
  EXPECT_TRUE(printer_.printed.empty());
}

TEST_F(CrmTest, CheckOfASeededSaleIsStoredPrintedAndReprinted) {
  seedSale(true);
  const Json answer = invoke("crmCheck", Json{{"receiptNo", "R-100"}});
  ASSERT_EQ(code(answer), 0) << answer.dump();

  const Json sent = Json::parse(sim_.requests("Check")[0].body);
  EXPECT_EQ(sent["OperationType"], 2);
  EXPECT_EQ(sent["RoundType"], 2);
  EXPECT_EQ(sent["ExternalCheckNumber"], "R-100");
  // The void line has its own serial and belongs to the return check, so the sale check carries
  // only L-1.
  ASSERT_EQ(sent["Positions"].size(), 1u);  // the void's line is not part of the sale check
  const Json& position = sent["Positions"][0];
  EXPECT_EQ(position["Count"], 2.0);
  EXPECT_EQ(position["Price"], 1500.0);
  EXPECT_EQ(position["Discount"], 0.0);
  EXPECT_EQ(position["Markup"], 100.0);
  EXPECT_EQ(position["TaxType"], 100);
  EXPECT_GT(position["Tax"].get<double>(), 0);
  // The section is the item's group name: IT-1 is in G1, named "Drinks".
  EXPECT_EQ(position["SectionCode"], "Drinks");
  EXPECT_EQ(position["UnitCode"], 796);
  // The cash payment sends the taken 5000, not the 3100 total, and the 2000 change goes
  // separately.
  EXPECT_EQ(sent["Payments"], Json::parse(R"([{"Sum": 5000.0, "PaymentType": 0}])"));
  EXPECT_EQ(sent["Change"], 2000.0);
  EXPECT_TRUE(sent["TicketModifiers"].empty());

  // A stored check fills data0 to data3 with the status, the check number, the masked request and
  // the raw response, and clears synchronizedYn, which the seed set to true.
  const auto sale = pelmo::Engine::instance().run([this] { return world_.db().salesHistoryDao().findById("S-1"); });
  ASSERT_TRUE(sale);
  EXPECT_EQ(sale->data0, "7");
  EXPECT_EQ(sale->data1, "CHK-1");
  EXPECT_EQ(Json::parse(*sale->data2)["Token"], "********");
  EXPECT_EQ(Json::parse(*sale->data3)["Data"]["CheckNumber"], "CHK-1");
  EXPECT_FALSE(sale->synchronizedYn.value_or(true));
  ASSERT_EQ(printer_.printed.size(), 1u);
  EXPECT_EQ(printer_.printed[0]["IS_COPY"], "false");
  EXPECT_EQ(printer_.printed[0]["PAY_METHOD_CD"], "PM-CRM");
  EXPECT_EQ(printer_.nextPrints, 1);

  // The return check takes the void's rows, signs turned, no change.
  const Json back = invoke("crmCheck", Json{{"receiptNo", "R-100"}, {"isCancel", true}});
  ASSERT_EQ(code(back), 0) << back.dump();
  const Json returned = Json::parse(sim_.requests("Check")[1].body);
  EXPECT_EQ(returned["OperationType"], 3);
  ASSERT_EQ(returned["Positions"].size(), 1u);
  EXPECT_EQ(returned["Positions"][0]["Count"], 2.0);
  EXPECT_EQ(returned["Positions"][0]["Price"], -1500.0);
  EXPECT_EQ(returned["Change"], 0.0);
  EXPECT_EQ(returned["Payments"], Json::parse(R"([{"Sum": 3100.0, "PaymentType": 0}])"));

  // Reprint from the stored data; printing only on request.
  const Json copy = invoke("crmCheckReceiptPrint", Json{{"receiptNo", "R-100"}});
  EXPECT_EQ(code(copy), 200);
  EXPECT_NE(copy["content"]["receipt"].get<std::string>().find("CHK-1"), std::string::npos);
  // Two tickets so far, the sale and the return; a reprint without isPrint only answers with the
  // text.
  EXPECT_EQ(printer_.printed.size(), 2u);
  const Json printedCopy = invoke("crmCheckReceiptPrint", Json{{"receiptNo", "R-100"}, {"isCancel", true}, {"isPrint", true}});
  EXPECT_EQ(code(printedCopy), 200);
  // The return check received CHK-2 from the simulator, so reprinting the cancel side shows that
  // number and prints a third ticket.
  EXPECT_NE(printedCopy["content"]["receipt"].get<std::string>().find("CHK-2"), std::string::npos);
  EXPECT_EQ(printer_.printed.size(), 3u);
}

TEST_F(CrmTest, CheckRefusalsCopiesAndLookups) {
  seedSale();
  // Code 14 next to code 7 is left out of the answer, and nothing is stored or printed.
  sim_.queueErrors("Check", Json::array({{{"Code", 14}, {"Text", "Duplicate"}}, {{"Code", 7}, {"Text", "Bad sum"}}}));
  const Json refused = invoke("crmCheck", Json{{"receiptNo", "R-100"}});
  EXPECT_EQ(code(refused), 500);
  EXPECT_EQ(message(refused), "[7] : Bad sum\n");
  EXPECT_FALSE(pelmo::Engine::instance().run([this] { return world_.db().salesHistoryDao().findById("S-1"); })->data0);
  EXPECT_TRUE(printer_.printed.empty());

  // Code 14 alone is not a failure: the command answers 0 and prints a ticket marked as a copy.
  sim_.queueErrors("Check", Json::array({{{"Code", 14}, {"Text", "Duplicate"}}}));
  const Json copy = invoke("crmCheck", Json{{"receiptNo", "R-100"}});
  EXPECT_EQ(code(copy), 0);
  ASSERT_EQ(printer_.printed.size(), 1u);
  EXPECT_EQ(printer_.printed[0]["IS_COPY"], "true");

  // "R-10" and "R-1000" both miss: lookups need the whole receipt number, not a prefix or an
  // extension; a cancel reprint needs a stored return check.
  const std::tuple<const char*, Json, std::int64_t, std::string> lookups[] = {
      {"crmCheck", Json{{"receiptNo", ""}}, 400, "no receipt number"},
      {"crmCheck", Json{{"receiptNo", "R-10"}}, 400, "no receipt or ambiguous: R-10"},
      {"crmCheckReceiptPrint", Json{{"receiptNo", "R-1000"}}, 400, "no receipt or ambiguous: R-1000"},
      {"crmCheckReceiptPrint", Json{{"receiptNo", "R-100"}, {"isCancel", true}}, 500, "no fiscal check stored"},
      {"crmCheck", Json{{"receiptNo", "R-100"}, {"isCancel", "yes"}}, 500, "\"isCancel\": expected boolean"},
  };
  for (const auto& [method, params, expectedCode, expectedMessage] : lookups) {
    const Json answer = invoke(method, params);
    EXPECT_EQ(code(answer), expectedCode) << answer.dump();
    EXPECT_TRUE(message(answer).starts_with(expectedMessage)) << message(answer);
  }

  // A stored check that no longer reads fails the reprint, without a crash.
  pelmo::Engine::instance().run([this] { world_.db().database().exec("UPDATE SL1_SLS_HIS SET DAT_3 = '{'"); });
  EXPECT_EQ(code(invoke("crmCheckReceiptPrint", Json{{"receiptNo", "R-100"}})), 500);

  // An item that lost its group fails the command, nothing is sent.
  const auto checks = sim_.requests("Check").size();
  // With groups gone no section name can be found; the command answers 500 before any Check
  // request is sent.
  pelmo::Engine::instance().run([this] { world_.db().database().exec("DELETE FROM IT1_ITM_GRP"); });
  const Json noGroup = invoke("crmCheck", Json{{"receiptNo", "R-100"}});
  EXPECT_EQ(code(noGroup), 500);
  EXPECT_EQ(sim_.requests("Check").size(), checks);
}

TEST_F(CrmTest, PaymentsGroupBySectionAndOrderDiscountsBecomeOneModifier) {
  // Sections 002 and KRB209 both map to PaymentType 1 (500 + 70 = 570), 052 to 2, 053 to 3, and
  // 050 with a zero total is left out.
  seedSale(false, {{"002", 500, 300}, {"052", 200, 0}, {"053", 50, 0}, {"050", 0, 0}, {"KRB209", 70, 0}}, -600);
  const Json answer = invoke("crmCheck", Json{{"receiptNo", "R-100"}});
  ASSERT_EQ(code(answer), 0) << answer.dump();
  const Json sent = Json::parse(sim_.requests("Check")[0].body);
  EXPECT_EQ(sent["Payments"], Json::parse(R"([{"Sum": 5000.0, "PaymentType": 0}, {"Sum": 570.0, "PaymentType": 1},
                                              {"Sum": 200.0, "PaymentType": 2}, {"Sum": 50.0, "PaymentType": 3}])"));
  ASSERT_EQ(sent["TicketModifiers"].size(), 1u);
  const Json& modifier = sent["TicketModifiers"][0];
  // A 300 discount on the card against a 600 markup on the cash nets to one markup modifier of
  // 300.
  EXPECT_EQ(modifier["Text"], "Наценка");  // 300 off on the card, 600 on top on the cash
  EXPECT_EQ(modifier["Type"], 2);
  EXPECT_EQ(modifier["Sum"], 300.0);
  EXPECT_EQ(modifier["TaxType"], 100);
  EXPECT_GT(modifier["Tax"].get<double>(), 0);
}

TEST_F(CrmTest, RunsStartedTogetherGoOneAfterTheOtherWithTheirOwnTransactions) {
  // Both commands start before either finishes; the route order proves the second waits and then
  // logs in afresh.
  auto first = spawn<Json>([this]() { return crm_.invoke("crmShiftHistory", Json::object()); });
  auto second = spawn<Json>([this]() { return crm_.invoke("crmMoneyOperation", Json::object()); });
  EXPECT_EQ(code(first.get()), 0);
  EXPECT_EQ(code(second.get()), 0);
  EXPECT_EQ(routes(), (std::vector<std::string>{"Authorize", "Cashbox/ShiftHistory", "Authorize", "MoneyOperation"}));
  // Each run keeps its own transaction number for its pair of master rows and for its four log
  // rows.
  const auto masters = masterRows(world_);
  ASSERT_EQ(masters.size(), 4u);
  EXPECT_EQ(masters[0].approvalTransactionNumber, masters[1].approvalTransactionNumber);
  EXPECT_EQ(masters[2].approvalTransactionNumber, masters[3].approvalTransactionNumber);
  EXPECT_NE(masters[0].approvalTransactionNumber, masters[2].approvalTransactionNumber);
  const auto rows = srRows(world_);
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i].approvalTransactionNumber, masters[i < 4 ? 0 : 2].approvalTransactionNumber);
}

TEST(WebKassaMessages, ReadingAndWritingFollowTheServiceTypes) {
  using namespace pelmo::webkassa;
  // Missing fields read as defaults: false, empty strings, zero codes, and nested objects present
  // but empty.
  const auto check = fromJson<CheckOperationResponse>(Json::parse(R"({"Data": {"CheckNumber": "123", "ShiftNumber": 5}})"));
  EXPECT_TRUE(check.Errors.empty());
  EXPECT_EQ(check.Data->CheckNumber, "123");
  EXPECT_EQ(check.Data->OfflineMode, false);
  EXPECT_EQ(check.Data->Cashbox->Address, "");
  EXPECT_EQ(check.Data->Cashbox->Ofd->Code, 0);
  const auto refused = fromJson<CheckOperationResponse>(Json::parse(R"({"Errors": [{"Code": 2, "Text": "x"}]})"));
  ASSERT_EQ(refused.getErrors().size(), 1u);
  EXPECT_EQ(refused.Data->CheckNumber, "");
  const auto z = fromJson<ZXReportResponse>(Json::parse(R"({"Data": {"PutMoneySum": 100}})"));
  EXPECT_EQ(toMap(z)["Data"]["PutMoneySum"].dump(), "100.0");
  EXPECT_TRUE(fromJson<ShiftHistoryResponse>(Json::object()).Data->Shifts.empty());
  EXPECT_EQ(toMap(CheckOperationResponse{}), Json::parse(R"({"Errors": []})"));
  // Each wrong type throws std::runtime_error: a string or fractional number for ShiftNumber, an
  // object for Errors, a number for OfflineMode, an array for Cashbox.
  for (const char* wrong : {R"({"Data": {"ShiftNumber": "5"}})", R"({"Errors": {}})", R"({"Data": {"OfflineMode": 1}})",
                            R"({"Data": {"Cashbox": []}})", R"({"Data": {"ShiftNumber": 1.5}})"})
    EXPECT_THROW(fromJson<CheckOperationResponse>(Json::parse(wrong)), std::runtime_error) << wrong;

  CheckOperationRequest request;
  request.OperationType = 2;
  PaymentsType cash;
  cash.setSum(5000);
  cash.setPaymentType(0);
  request.Payments.push_back(cash);
  // An unset token is written as null and reads back as an empty string; sums are written as
  // floating point, "5000.0".
  const Json written = toMap(request);
  EXPECT_TRUE(written["Token"].is_null());
  EXPECT_EQ(written["Payments"][0]["Sum"].dump(), "5000.0");
  const auto back = fromJson<CheckOperationRequest>(written);
  EXPECT_EQ(back.Payments[0].Sum, 5000.0);
  EXPECT_EQ(back.Token, "");
  EXPECT_TRUE(back.Positions.empty());
  EXPECT_EQ(toMap(back)["OperationType"], 2);
}

}  // namespace
}  // namespace qrfiscal

namespace qrfiscal {
namespace {

// The engine's own fiscal printer: the ticket goes through the print service to a serial
// printer on a pty, and a refused page is the command's answer.
TEST_F(CrmTest, TheTicketPrintsThroughThePrintServiceOnAPtyPrinter) {
  // Uses the seeded sale's "R-100" without the void; this test's own runner has no recorder, so
  // tickets go through the engine's print platform.
  seedSale();
  pelmo::testing::PtyPair pty;
  ASSERT_FALSE(pty.path().empty());
  auto platform = pelmo::Engine::instance().run([this, &pty] {
    // Field 2 adds TEMPLATE, naming field 7, the template item "FISCAL" inserted below.
    world_.basicData("PAY_MTHD", "KZT301",
                     {{1, "1"}, {2, "ID|PW|CASHBOX|URL|TEMPLATE"}, {3, WebKassaSim::kLogin},
                      {4, WebKassaSim::kPassword}, {5, "CB-42"}, {6, sim_.baseUrl()}, {7, "FISCAL"}},
                     "PM-CRM", "WebKassa");
    pelmo::entity::TemplateItem ticket;
    ticket.templateItemId = "FISCAL";
    ticket.name = "FISCAL";
    // Renders one line; with the SetUp terms the sale ticket reads "FISCAL CHK-1 T9405 false".
    ticket.template_ = "<@START>\nFISCAL <@@CHECK_NUMBER@@> <@@TRANSACTION_TYPE@@> <@@IS_COPY@@>\n<@END>";
    ticket.cut = "1";
    ticket.stateCode = "00";
    world_.db().templateItemDao().insertOne(ticket);
    // Installed on the engine thread and pointed at the pty's path, so the serial output can be
    // read from the pty's other end.
    auto installed = pelmo::testing::PrintPlatform::install();
    installed->port = pty.path();
    return installed;
  });
  pelmo::Crm crm;
  const Json answer = await<Json>([&crm]() { return crm.invoke("crmCheck", Json{{"receiptNo", "R-100"}}); });
  EXPECT_EQ(code(answer), 0) << answer.dump();
  // Reads from the pty until "FISCAL CHK-1" arrives, then checks the whole rendered line.
  const std::string bytes = pty.readUntil("FISCAL CHK-1", 1);
  EXPECT_NE(bytes.find("FISCAL CHK-1 T9405 false"), std::string::npos) << bytes;
  // The answer's text is the ticket's plain rendering.
  EXPECT_NE(message(answer).find("T6498 : CHK-1\n"), std::string::npos) << message(answer);

  // The port is cleared and the FISCAL template set to fail, so the next print is refused without
  // writing to the pty.
  pelmo::Engine::instance().run([&platform] {
    platform->port.reset();
    platform->failures["FISCAL"] = "Out of paper";
  });
  const Json refused = await<Json>([&crm]() {
    return crm.invoke("crmCheckReceiptPrint", Json{{"receiptNo", "R-100"}, {"isPrint", true}});
  });
  EXPECT_EQ(code(refused), 500);
  // A refused print answers 500 with the platform's text as the message.
  EXPECT_EQ(message(refused), "Out of paper");
  // Removes the platform so the print service set up here is gone before later tests run.
  pelmo::Engine::instance().run([] { pelmo::testing::PrintPlatform::uninstall(); });
}

}  // namespace
}  // namespace qrfiscal
