/*
 * Tests the card-terminal driver and the dummy driver inside a PaymentWorld whose terminal
 * simulator follows a script queued per test. Each test checks the frames the simulator received,
 * the result map, the send/receive log rows and any error. trade runs one approve or cancel as a
 * coroutine on the world. It turns the outcome (approval flag, ApiException code and message, or
 * plain error text) into an Outcome, so success and every failure path are compared the same way.
 */
#include "payment/ReqVestranPtrm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Database/Dao/ApprovalSrLogDao.h"
#include "Database/PosDatabase.h"
#include "payment/ReqDummy.h"
#include "payment/Vestran.h"
#include "payment/testing/PaymentWorld.h"
#include "pelmo/ApiException.h"

namespace pelmo::payment {
namespace {

using testing::PaymentWorld;

using testing::frame;

// errorCode is set only for an ApiException. result is the map as the driver left it, even after a
// failure.
struct Outcome {
  bool approved = false;
  std::optional<std::int64_t> errorCode;
  std::string error;
  Json result;
};

class ReqVestranPtrmTest : public ::testing::Test {
 protected:
  // Exceptions are caught inside the coroutine and become data. Every call uses the transaction
  // number "TR-1", which the log rows must carry.
  Outcome trade(bool approve, Json request, VanBase& driver = ReqVestranPtrm::instance()) {
    const Json answer = world.run([&]() -> asio::awaitable<Json> {
      Json result = Json::object();
      Json out = Json::object();
      try {
        const bool ok = approve ? co_await driver.approve("TR-1", request, result)
                                : co_await driver.cancel("TR-1", request, result);
        out["approved"] = ok;
      } catch (const ApiException& error) {
        out["code"] = error.resCode();
        out["error"] = error.message().value_or("");
      } catch (const std::exception& error) {
        out["error"] = error.what();
      }
      out["result"] = result;
      co_return out;
    });
    Outcome outcome;
    outcome.approved = answer.value("approved", false);
    if (answer.contains("code")) outcome.errorCode = answer["code"].get<std::int64_t>();
    outcome.error = answer.value("error", "");
    outcome.result = answer["result"];
    return outcome;
  }

  PaymentWorld world;
};

TEST_F(ReqVestranPtrmTest, ApprovalSendsTheFieldsInOrderAndFillsTheResultMap) {
  // The set: entries override reply fields. The expected appNo, vanResMsg and companyNo are not
  // set here and come from the simulator's own reply.
  world.sim.QueueScript(
      "set:0064=150 set:0063=13 set:0051=0 set:0039=0100 "
      "set:0033=0200ACQUIRER ack reply read dle hold");
  // 150.7 must be sent as 150.
  const Outcome outcome = trade(true, Json{{"amount", 150.7}});
  ASSERT_TRUE(outcome.approved) << outcome.error;

  const auto sessions = world.sessions(1);
  ASSERT_EQ(sessions.size(), 1u);
  // Fraction dropped from the amount; fields in the terminal's layout order.
  EXPECT_EQ(sessions[0].request, frame("^0101|01|150|||00|||2||$"));

  const Json& r = outcome.result;
  EXPECT_EQ(r["vanCode"], "KRB209");
  EXPECT_EQ(r["totalAmount"], 150);
  // 150 - 13 - 0.
  EXPECT_EQ(r["amount"], 137);
  EXPECT_EQ(r["tax"], 13);
  EXPECT_EQ(r["gratuity"], 0);
  EXPECT_EQ(r["ctCode"], "0100");
  EXPECT_EQ(r["ctName"], "0100");
  EXPECT_EQ(r["aqCode"], "0200");
  EXPECT_EQ(r["aqName"], "ACQUIRER");
  // cardName follows ctName, not the acquirer name.
  EXPECT_EQ(r["cardName"], "0100");
  EXPECT_EQ(r["appNo"], "30012345");
  // appDate is the 0036 and 0035 fields joined.
  EXPECT_EQ(r["appDate"].get<std::string>().size(), 14u);
  EXPECT_EQ(r["appDate"], r["appDatePriPtn"]);
  EXPECT_EQ(r["vanResMsg"], "APPROVED");
  EXPECT_EQ(r["companyNo"], "1234567890");
  EXPECT_EQ(r["inmn"], "00");

  const auto rows = world.srRows();
  // The request row, then the reply row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].srType, "0");
  EXPECT_EQ(rows[1].srType, "1");
  EXPECT_EQ(rows[0].approvalTransactionNumber, "TR-1");
  EXPECT_EQ(rows[0].logData,
            "[Vestran][Approve]TELE_SERVICE_TYPE (0062) = 0101\n"
            "TELE_TRADE_SEPARATE_CODE (0021) = 01\n"
            "TELE_APPROVAL_AMOUNT (0064) = 150\n"
            "TELE_INSTALLMENT_PERIOD_USED_CHECK (0094) = 00\n"
            "TELE_SIGN_SET (0058) = 2");
  // The reply log starts with 0073, the first of the reply codes.
  EXPECT_TRUE(rows[1].logData->starts_with("[Vestran][Approve]TELE_RESPONSE_CODE (0073) = 00\n"));
  // Empty reply fields still have their line.
  EXPECT_NE(rows[1].logData->find("TELE_PRINT_MSG (0075) = "), std::string::npos);
}

TEST_F(ReqVestranPtrmTest, CancelDeclineAndEmptyAmountsFillTheMap) {
  const struct {
    const char* name;
    bool approve;
    Json request;
    std::string script;
    std::string frame;  // empty: not checked
    bool approved;
    Json expected;  // entries of the result map
  } cases[] = {
      {"cancel", false,
       Json{{"amount", 1000}, {"approvalNo", "30012345"}, {"approvalDate", "20261214093000"}},
       "ack reply read dle hold", "^2101|01|1000|||00|30012345|20261214|||2|||$", true,
       Json{{"vanResMsg", "CANCELLED"}, {"totalAmount", 1000}}},
      {"decline", true, Json{{"amount", "500"}},
       "set:0073=05 set:0101=LIMIT ack reply read dle hold", "", false,
       Json{{"vanResMsg", "LIMIT"}, {"appNo", "30012345"}, {"cardNo", "949012******1234"}}},
      {"empty amount", true, Json{{"amount", 10}},
       "set:0064= set:0063=3 set:0051=2 set:0039=0300KOREAN_BANK ack reply read dle hold", "", true,
       Json{{"totalAmount", 0}, {"amount", -5}, {"ctCode", "0300"}, {"ctName", "KOREAN_BANK"}}},
  };
  for (const auto& c : cases) {
    world.sim.QueueScript(c.script);
    // The simulator's connections so far, so that each case expects exactly one more session.
    const std::size_t before = static_cast<std::size_t>(world.sim.Connections());
    const Outcome outcome = trade(c.approve, c.request);
    EXPECT_EQ(outcome.approved, c.approved) << c.name << " " << outcome.error;
    EXPECT_EQ(outcome.error, "") << c.name;
    for (const auto& [key, value] : c.expected.items())
      EXPECT_EQ(outcome.result[key], value) << c.name << " " << key;
    const auto sessions = world.sessions(before + 1);
    ASSERT_EQ(sessions.size(), before + 1) << c.name;
    if (!c.frame.empty()) {
      EXPECT_EQ(sessions.back().request, frame(c.frame)) << c.name;
    }
  }
}

// A failed exchange leaves only the request row; a refused request (400 or a plain error) leaves
// no row and opens no connection.
TEST_F(ReqVestranPtrmTest, FailedExchangesAndRefusalsLeaveOnlyTheRequestRow) {
  const struct {
    const char* name;
    bool approve;
    Json request;
    std::string script;  // empty: no terminal listens
    std::optional<std::int64_t> code;
    std::string error;  // prefix
    std::size_t rows;
  } cases[] = {
      {"nak", true, Json{{"amount", 100}}, "nak nak nak nak hold", 500, "Error (-", 1},
      {"silence", true, Json{{"amount", 100}}, "hold", 500, "Error (-", 1},
      {"no listener", true, Json{{"amount", 100}}, "", 500, "Error (-", 1},
      {"short date", false, Json{{"amount", 100}, {"approvalNo", "1"}, {"approvalDate", "2026121"}},
       "ack reply read dle hold", 400, "Missing approval date", 0},
      {"no approval no", false, Json{{"amount", 100}, {"approvalDate", "20261214"}},
       "ack reply read dle hold", 400, "Missing approval no", 0},
      {"amount text", true, Json{{"amount", "abc"}}, "ack reply read dle hold", std::nullopt,
       "The amount \"abc\" is not a number", 0},
  };
  for (const auto& c : cases) {
    std::unique_ptr<termsim::TermSim> closed;
    if (c.script.empty()) {
      // A port that was free a moment ago: nobody answers there.
      closed = std::make_unique<termsim::TermSim>();
      const auto port = closed->Port();
      closed.reset();
      ReqVestranPtrm::instance().setPort(port);
    } else {
      ReqVestranPtrm::instance().setPort(world.sim.Port());
      world.sim.QueueScript(c.script);
    }
    const std::size_t rowsBefore = world.srRows().size();
    const int connectionsBefore = world.sim.Connections();
    const Outcome outcome = trade(c.approve, c.request);
    EXPECT_FALSE(outcome.approved) << c.name;
    EXPECT_EQ(outcome.errorCode, c.code) << c.name;
    EXPECT_TRUE(outcome.error.starts_with(c.error)) << c.name << ": " << outcome.error;
    // fillResult never ran, so the map is still the empty object trade started with.
    EXPECT_EQ(outcome.result, Json::object()) << c.name;
    const auto rows = world.srRows();
    ASSERT_EQ(rows.size(), rowsBefore + c.rows) << c.name;
    if (c.rows) {
      EXPECT_EQ(rows.back().srType, "0") << c.name;
    } else {
      EXPECT_EQ(world.sim.Connections(), connectionsBefore) << c.name;
    }
  }
  // The driver is a shared singleton, so its port is pointed back at the world's simulator for
  // later tests.
  ReqVestranPtrm::instance().setPort(world.sim.Port());
}

TEST_F(ReqVestranPtrmTest, FullCardNumbersStayOutOfTablesAndTheLibraryLog) {
  world.sim.QueueScript("set:0091=9490121234567890 ack reply read dle hold");
  const Outcome outcome = trade(true, Json{{"amount", 1000}});
  ASSERT_TRUE(outcome.approved) << outcome.error;
  // The driver reports the number as the terminal gave it; what is kept is masked.
  EXPECT_EQ(outcome.result["cardNo"], "9490121234567890");
  const auto rows = world.srRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[1].logData->find("TELE_CARD_NUMBER (0091) = 949012******7890"), std::string::npos);
  for (const auto& row : rows) EXPECT_EQ(row.logData->find("9490121234567890"), std::string::npos);
  // Scans every file under the library's log folder for the full number.
  for (const auto& file : std::filesystem::recursive_directory_iterator(world.libraryLog.path())) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("9490121234567890"), std::string::npos) << file.path();
  }
}

TEST_F(ReqVestranPtrmTest, MissingLibraryFailsNamingThePath) {
  // Loading a library from a path that does not exist must fail with a plain error that names the
  // path.
  const auto missing = world.libraryLog.path() / "nowhere" / Vestran::kLibraryFile;
  Vestran::setLibraryPath(missing);
  const Outcome outcome = trade(true, Json{{"amount", 100}});
  // The default is restored before the checks, so later trades load the default library.
  Vestran::setLibraryPath(std::nullopt);
  EXPECT_FALSE(outcome.errorCode.has_value());
  EXPECT_NE(outcome.error.find(missing.string()), std::string::npos) << outcome.error;
  // Loading failed before any connection was made.
  EXPECT_EQ(world.sim.Connections(), 0);
  // The default library still loads afterwards.
  EXPECT_TRUE(trade(true, Json{{"amount", 100}}).approved);
}

TEST_F(ReqVestranPtrmTest, DummyAnswersAtOnceWithItsFixedValues) {
  // The dummy never connects to the simulator and reads no request field, so an empty request is
  // enough.
  const Outcome approval = trade(true, Json::object(), ReqDummy::instance());
  EXPECT_TRUE(approval.approved);
  EXPECT_EQ(approval.result["appNo"], "123456789");
  EXPECT_EQ(approval.result["vanCode"], "100");
  EXPECT_EQ(approval.result["cardName"], "KEST Card");
  EXPECT_EQ(approval.result["aqName"], "KESTRIN");
  EXPECT_EQ(approval.result["vanPrintMsg"], "Approved. OK.");
  EXPECT_EQ(approval.result["appDate"], approval.result["appDatePriPtn"]);
  const Outcome cancel = trade(false, Json::object(), ReqDummy::instance());
  EXPECT_TRUE(cancel.approved);
  EXPECT_EQ(cancel.result["appNo"], "987654321");
  EXPECT_EQ(cancel.result["vanResMsg"], "Canceled");
  // The dummy's cancel sets no card name.
  EXPECT_FALSE(cancel.result.contains("cardName"));
  EXPECT_EQ(world.sim.Connections(), 0);
}

TEST(ReqVestranPtrmKeyNames, CodesWithoutANameAreUnknown) {
  EXPECT_EQ(ReqVestranPtrm::_keyName("0091"), "TELE_CARD_NUMBER");
  EXPECT_EQ(ReqVestranPtrm::_keyName("0094"), "TELE_INSTALLMENT_PERIOD_USED_CHECK");
  // Codes missing from the name table come back as UNKNOWN.
  EXPECT_EQ(ReqVestranPtrm::_keyName("0002"), "UNKNOWN");
}

}  // namespace
}  // namespace pelmo::payment
