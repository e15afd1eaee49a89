#include "store/Store.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/testing/SalesWorld.h"
#include "Database/Dao/CashierBankHistoryBillDao.h"
#include "Database/Dao/CashierBankHistoryDao.h"
#include "Database/Dao/EmployeeAuthorityDao.h"
#include "Database/Dao/EmployeeDao.h"
#include "Util/ProcessValues.h"
#include "Util/Security.h"
#include "pelmo/ApiException.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"

namespace pelmo::store {
namespace {

using namespace std::chrono_literals;

// message is empty when resMessage is not a string, and content is null when the answer has none.
struct Reply {
  std::int64_t code;
  std::string message;
  Json content;
};

// The device domain as cashier-out sees it: answers "isK9" and counts the questions.
class DeviceProbe : public Domain {
 public:
  // Any method other than isK9 raises 501. The 200 or 500 answer is what Store's _isK9 reads as K9
  // or not K9, and asked counts only these questions.
  Answer invoke(const std::string& method, const Json&) override {
    if (method != "isK9") throw ApiException(501, "Not implemented");
    ++asked;
    return k9 ? Utils::bizResponse(200, "K9") : Utils::bizResponse(500, "Not K9");
  }
  int asked = 0;
  bool k9 = false;
};

class StoreTest : public testing::SalesWorld {
 protected:
  // The cashier-in employee and drawer section are process-wide, so a value left over from another
  // test would change shift state and balances here.
  StoreTest() {
    cashierInEmployeeId.reset();
    currentCashdrawSectionCode = "01";
  }
  ~StoreTest() override {
    cashierInEmployeeId.reset();
    currentCashdrawSectionCode = "01";
  }

  // One command through the facade: a raised error becomes its code and text.
  Reply call(const std::string& method, const Json& params = Json::object()) {
    // answerOf catches what the invoke raises, so a thrown ApiException comes back as an answer
    // whose code sits in common.resCode.
    Json answer = pelmo::testing::answerOf([&] { return Pelmo::invoke("store." + method, params); });
    return {answer["common"]["resCode"].get<std::int64_t>(),
            answer["common"]["resMessage"].is_string()
                ? answer["common"]["resMessage"].get<std::string>()
                : "",
            answer.contains("content") ? answer["content"] : Json()};
  }
  // The password is stored as its SHA-256 digest. The authority id joins the employee id and the
  // group, so one staff member gets exactly one group row.
  void staff(const std::string& id, const std::string& name, const std::string& password,
             const std::string& group) {
    entity::Employee row;
    row.employeeId = id;
    row.employeeName = name;
    row.loginPassword = Security::digestSHA256(password);
    row.stateCode = "00";
    db_->employeeDao().insertOne(row);
    entity::EmployeeAuthority authority;
    authority.employeeAuthorityId = id + group;
    authority.employeeId = id;
    authority.clientAuthorityGroupCode = group;
    db_->employeeAuthorityDao().insertOne(authority);
  }
  // Each cashier-in that succeeds adds one row here; a refused or failed one adds none.
  std::size_t shiftCount() { return count("BI1_CSHR_BNK_HIS"); }

  // The no-op deleter keeps the shared_ptr from ever deleting the static Store instance when the
  // scope ends.
  pelmo::testing::ScopedDomain domain_{
      "store", std::shared_ptr<Domain>(&Store::instance(), [](Domain*) {})};
  // The test keeps its own pointer to the probe so it can read asked after Store has consulted the
  // device domain.
  std::shared_ptr<DeviceProbe> device_ = std::make_shared<DeviceProbe>();
  pelmo::testing::ScopedDomain deviceDomain_{"device", device_};
};

TEST_F(StoreTest, ShiftCashAndCloseFollowTheDrawer) {
  staff("EMP1", "Dana", "secret1", "100");
  EXPECT_EQ(call("getCurrentShift").code, 404);
  EXPECT_EQ(call("getCurrentShift").message, "No shift exists");
  EXPECT_EQ(call("cashierOut").message, "Already cashier out");
  EXPECT_EQ(call("cashierOut").code, 400);

  // Bad pay-ins and pay-outs are refused before any shift opens.
  struct Bad {
    Json params;
    std::int64_t code;
    std::string message;
  };
  // Validation refusals answer 400 with a message key. An amount of the wrong JSON type (a string
  // or a bool) is raised as a 500 parameter error instead.
  const std::vector<Bad> bad = {
      {{{"inOutType", "X"}, {"amount", 5}}, 400, "invalid_type"},
      {{{"amount", 5}}, 400, "invalid_type"},
      {{{"inOutType", "I"}}, 400, "input_amount"},
      {{{"inOutType", "I"}, {"amount", 0}}, 400, "input_amount"},
      {{{"inOutType", "O"}, {"amount", -3.5}}, 400, "input_amount"},
      {{{"inOutType", "I"}, {"amount", 5}, {"accountCode", ""}}, 400, "select_account"},
      {{{"inOutType", "I"}, {"amount", "5"}}, 500, "Parameter \"amount\" must be a number"},
      {{{"inOutType", "I"}, {"amount", true}}, 500, "Parameter \"amount\" must be a number"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.params.dump());
    Reply reply = call("cashInOut", b.params);
    EXPECT_EQ(reply.code, b.code);
    EXPECT_EQ(reply.message, b.message);
  }
  // None of the refused pay-ins or pay-outs opened a shift as a side effect.
  EXPECT_EQ(shiftCount(), 0u);

  // A second cashier-in answers already_cashier_in and writes no second shift row.
  Reply in = call("cashierIn", {{"amount", 10000}});
  EXPECT_EQ(in.code, 200);
  EXPECT_EQ(in.message, "success");
  EXPECT_EQ(call("cashierIn", {{"amount", 1}}).message, "already_cashier_in");
  EXPECT_EQ(shiftCount(), 1u);
  EXPECT_TRUE(Store::instance().isCashierIn());

  // The drawer moves from 10000 to 15000 after a pay-in of 5000, then to 13000 after a pay-out of
  // 2000. A pay-out of 13000.5 is more than the drawer holds, so it is refused and the balance
  // stays 13000.
  EXPECT_EQ(call("cashInOut", {{"inOutType", "I"}, {"amount", 5000}, {"memo", "float"}})
                .content["cashDrawerBalance"],
            15000.0);
  EXPECT_EQ(call("cashInOut", {{"inOutType", "O"}, {"amount", 2000.0}}).content["cashDrawerBalance"],
            13000.0);
  Reply tooMuch = call("cashInOut", {{"inOutType", "O"}, {"amount", 13000.5}});
  EXPECT_EQ(tooMuch.code, 500);
  EXPECT_EQ(tooMuch.message, "not_enough_cash");
  EXPECT_EQ(call("getCashBalance").content["balance"], 13000.0);

  // Only accepted movements are recorded, in the order they were made. Their times use the compact
  // yyyyMMddHHmmss form of the test clock.
  Reply history = call("getCashInOutHistory");
  ASSERT_EQ(history.content.size(), 2u);
  EXPECT_EQ(history.content[0]["inOutType"], "I");
  EXPECT_EQ(history.content[0]["memo"], "float");
  EXPECT_EQ(history.content[1]["inOutType"], "O");
  EXPECT_EQ(history.content[1]["inOutTime"], "20260305102030");

  Json status = call("cashierInOutStatus").content;
  EXPECT_EQ(status["cashierIn"], true);
  EXPECT_EQ(status["cashierOut"], false);
  EXPECT_EQ(status["cashierName"], "Dana");
  EXPECT_EQ(status["cashierInEmployeeId"], "EMP1");
  // The status reports the cashier-in time in ISO form, unlike the compact history times.
  EXPECT_EQ(status["cashierInTime"], "2026-03-05T10:20:30");
  EXPECT_EQ(call("getCashierName").content["name"], "Dana");

  // Another amount than the drawer holds closes nothing.
  Reply wrong = call("cashierOut", {{"amount", 12000}});
  EXPECT_EQ(wrong.code, 500);
  EXPECT_EQ(wrong.message, "estimated_and_actual_different");
  EXPECT_TRUE(Store::instance().isCashierIn());
  EXPECT_EQ(device_->asked, 0);

  // Moving the clock one minute makes the close time 102130, distinct from the 102030 open time.
  clock_.set(clock_.now() + 1min);
  Reply out = call("cashierOut", {{"amount", 13000}});
  EXPECT_EQ(out.code, 200);
  EXPECT_EQ(out.content["result"], true);
  EXPECT_FALSE(Store::instance().isCashierIn());
  // The probe answers "not K9", so the close asks once and skips the reconciliation.
  EXPECT_EQ(device_->asked, 1) << "the close asks the device whether it is K9";
  EXPECT_EQ(call("getCashBalance").content["balance"], 13000.0) << "the last closing cash";

  status = call("cashierInOutStatus").content;
  EXPECT_EQ(status["cashierIn"], false);
  EXPECT_EQ(status["cashierOut"], true);
  EXPECT_EQ(status["cashierName"], "Dana");
  EXPECT_EQ(status["cashierInTime"], "");
  // After the close, the status reports the closing total and an empty cashier-in time.
  EXPECT_EQ(status["totalUnitValue"], 13000.0);

  Json shifts = call("listShifts").content;
  ASSERT_EQ(shifts.size(), 1u);
  EXPECT_EQ(shifts[0]["openTime"], "20260305102030");
  EXPECT_EQ(shifts[0]["closeTime"], "20260305102130");
  EXPECT_EQ(shifts[0]["closeTotalAmount"], 13000.0);
  EXPECT_EQ(call("getCurrentShift").content["closeTime"], "20260305102130");

  // A pay-in without an open shift opens one with the last closing cash.
  clock_.set(clock_.now() + 1s);
  // The automatic shift opens with the last closing cash, so 13000 plus 1 gives 13001.
  EXPECT_EQ(call("cashInOut", {{"inOutType", "I"}, {"amount", 1}}).content["cashDrawerBalance"],
            13001.0);
  EXPECT_EQ(shiftCount(), 2u);
}

// Each case opens and closes a shift at today minus its age. The section code comes from the age,
// so 179h gives "06". By default, shifts 0h and 168h old are listed and one 179h old is not.
TEST_F(StoreTest, ListShiftsCoversTodayAndTheWeekBefore) {
  struct Case {
    std::chrono::hours age;
    bool listed;
  };
  const std::vector<Case> cases = {{0h, true}, {24h * 7, true}, {24h * 7 + 11h, false}};
  const LocalDateTime today = clock_.now();
  for (const Case& c : cases) {
    clock_.set(today - c.age);
    ASSERT_EQ(call("cashierIn", {{"section", "0" + std::to_string(c.age.count() % 7 + 2)}}).code,
              200);
    ASSERT_EQ(call("cashierOut").code, 200);
  }
  clock_.set(today);
  EXPECT_EQ(call("listShifts").content.size(), 2u);
  // A start date of 20260101 reaches back past all three shifts.
  EXPECT_EQ(call("listShifts", {{"startDate", "20260101"}}).content.size(), 3u);
  // Dates in any form other than eight digits are refused with 500, whether given as a shift-list
  // start date or a cash-history end date.
  for (const char* date : {"2026-03-05", "202603", "abcdefgh"}) {
    SCOPED_TRACE(date);
    EXPECT_EQ(call("listShifts", {{"startDate", date}}).code, 500);
    EXPECT_EQ(call("getCashInOutHistory", {{"endDate", date}}).code, 500);
  }
}

TEST_F(StoreTest, AFailedShiftWriteIsAnErrorAndLeavesNothing) {
  // The trigger makes every insert into the shift bill table fail, which simulates a failing disk
  // for the whole shift write.
  db_->database().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON BI1_CSHR_BNK_HIS_BIL BEGIN "
      "SELECT RAISE(ABORT, 'disk full'); END");
  Reply in = call("cashierIn", {{"amount", 100}});
  EXPECT_EQ(in.code, 500);
  EXPECT_NE(in.message.find("disk full"), std::string::npos) << in.message;
  // Neither the shift row nor any cash movement survives the failed write.
  EXPECT_EQ(shiftCount(), 0u);
  EXPECT_EQ(count("BI1_CDRW_CASH_IO_HIS"), 0u);
  // A pay-in that would open a shift by itself hits the same failure and reports it rather than
  // recording the movement.
  Reply auto_ = call("cashInOut", {{"inOutType", "I"}, {"amount", 5}});
  EXPECT_EQ(auto_.code, 500);
  EXPECT_EQ(shiftCount(), 0u);
}

TEST_F(StoreTest, PasswordAndPinChecks) {
  staff("E1", "Ann", "alpha1", "100");
  staff("E2", "Bob", "shared", "400");
  staff("E3", "Cid", "shared", "000");
  // E9 is signed in, so an isCashierInEmployee check by E1 is refused with 403 until this is set
  // to E1 further down.
  cashierInEmployeeId = "E9";
  struct Case {
    Json params;
    std::int64_t code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{"password", "alp"}}, 401, "password_error"},
      {{{"password", "alpha1"}}, 200, "success"},
      {{{"password", "alpha1"}, {"employeeId", "E2"}}, 401, "password_error"},
      {{{"password", "wrong!"}}, 401, "password_error"},
      {{{"password", "alpha1"}, {"minPermissionsAllowed", "000"}}, 401, "user_not_authorized"},
      {{{"password", "alpha1"}, {"minPermissionsAllowed", "999"}}, 401, "user_not_authorized"},
      {{{"password", "alpha1"}, {"minPermissionsAllowed", "100"}}, 200, "success"},
      {{{"password", "alpha1"}, {"isCashierInEmployee", true}}, 403,
       "different_employee_signed_in"},
      // Two staff share this password: without an id nobody is taken for the one typing it.
      {{{"password", "shared"}}, 401, "password_error"},
      {{{"password", "shared"}, {"employeeId", "E3"}}, 200, "success"},
      {{{"password", "shared"}, {"employeeId", "E1"}}, 401, "password_error"},
      {{{"password", 1234}}, 500, "Parameter \"password\" must be a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    // This is reset each round so that only a successful check changes it: to E3 when an id is
    // given, otherwise to E1.
    currentEmployeeId = "EMP1";
    Reply reply = call("checkPassword", c.params);
    EXPECT_EQ(reply.code, c.code);
    EXPECT_EQ(reply.message, c.message);
    if (c.code == 200)
      EXPECT_EQ(currentEmployeeId, c.params.contains("employeeId") ? "E3" : "E1");
    else
      EXPECT_EQ(currentEmployeeId, "EMP1");
  }
  cashierInEmployeeId = "E1";
  EXPECT_EQ(call("checkPassword", {{"password", "alpha1"}, {"isCashierInEmployee", true}})
                .content["name"],
            "Ann");

  // PINs: under 6 characters nothing is looked up; an employee without admin user is refused.
  currentEmployeeId = "E1";
  EXPECT_EQ(call("checkPinCode", {{"pin", "12345"}}).message, "password_error");
  EXPECT_EQ(call("checkPinCode", {{"pin", "123456"}}).message, "user_not_authorized");
  // An unknown store method answers 501.
  EXPECT_EQ(call("nope").code, 501);
}

}  // namespace
}  // namespace pelmo::store
