/*
 * Tests the in-process platform by running invokeMethod on the engine executor. The fixture builds
 * a settings world, maps three payment methods to payment types and registers recording fake
 * drivers for two of those types. The cases cover driver selection, the amounts handed to a
 * driver, the reply built from its answer, and how driver and printer failures become response
 * maps. They also cover the begin and end rows in the approval log and printing, both through a
 * replaced output and through the serial printer onto a pseudo-terminal. The fixture's destructor
 * undoes the process-wide registrations, so each test starts clean.
 */
#include "pelmo/PelmoPayApiPluginWindows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/ApprovalMasterDao.h"
#include "Engine.h"
#include "pelmo/ApiException.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"

namespace pelmo {
namespace {

using testing::answerOf;
using testing::onEngine;

// A card driver that answers as the test tells it and remembers what it was handed.
class TestVan : public VanBase {
 public:
  // The default answer reports success without touching the result map.
  std::function<bool(Json& result)> answer = [](Json&) { return true; };
  std::string tranNo;
  Json request;
  Json handed;  // the VAN result map as the driver received it
  int calls = 0;

  asio::awaitable<bool> approve(std::string no, Json params, Json& result) override {
    co_return run(std::move(no), std::move(params), result);
  }
  asio::awaitable<bool> cancel(std::string no, Json params, Json& result) override {
    co_return run(std::move(no), std::move(params), result);
  }

 private:
  // handed is copied before answer runs, so it shows what the plugin seeded. The edits made by
  // answer reach the plugin through result.
  bool run(std::string no, Json params, Json& result) {
    ++calls;
    tranNo = std::move(no);
    request = std::move(params);
    handed = result;
    return answer(result);
  }
};

class PluginTest : public ::testing::Test {
 protected:
  PluginTest() {
    onEngine([this] {
      world_ = std::make_unique<testing::SettingsWorld>();
      // PM-CARD and PM-DUMMY map to the types that get drivers below. PM-QR maps to a type with no
      // driver, so selecting it clears the driver.
      world_->basicData("PAY", "KRB209", {}, "PM-CARD");
      world_->basicData("PAY", "100", {}, "PM-DUMMY");
      world_->basicData("PAY", "QR01", {}, "PM-QR");
      currentStoreId = "S1";
      plugin_ = std::make_shared<PelmoPayApiPluginWindows>();
    });
    // The factories return the fixture's own fakes, so every selection of a type reaches the same
    // object and its counters.
    PelmoPayApiPluginWindows::registerDriver("KRB209", [this] { return terminal_; });
    PelmoPayApiPluginWindows::registerDriver("100", [this] { return dummy_; });
  }
  ~PluginTest() override {
    // Registrations and the printer output are process-wide, so each test removes them.
    PelmoPayApiPluginWindows::registerDriver("KRB209", {});
    PelmoPayApiPluginWindows::registerDriver("100", {});
    PelmoPayApiPluginWindows::setPrinterOutput({});
    onEngine([this] {
      plugin_.reset();
      world_.reset();
      currentStoreId.clear();
    });
  }

  // Runs one call on the engine executor and waits for its answer. An error of the call reaches
  // the caller as an exception, which the unknown-call test relies on.
  Json call(const std::string& name, Json params = nullptr) {
    return answerOf([&] {
      return Reply::spawn(Engine::instance().executor(), plugin_->invokeMethod(name, params));
    });
  }

  // The begin has no target_api, so its row is stored at once. total_amount is the number 11000
  // and is stored as the text "11000".
  Json begin(const std::string& method, const std::string& tranNo = "T-1") {
    return call(
        "ext.beginTransaction",
        Json{{"common", {{"tran_no", tranNo}, {"req_timestamp", "20240501120000"}}},
             {"content", {{"appr_type", method}, {"tran_type", "D1"}, {"total_amount", 11000}}}});
  }

  std::vector<entity::ApprovalMaster> approvals() {
    // Read on the engine thread, like every other access to the world.
    return onEngine([this] { return world_->db().approvalMasterDao().findNotSynced(); });
  }

  std::unique_ptr<testing::SettingsWorld> world_;
  std::shared_ptr<PelmoPayApiPluginWindows> plugin_;
  std::shared_ptr<TestVan> terminal_ = std::make_shared<TestVan>();
  std::shared_ptr<TestVan> dummy_ = std::make_shared<TestVan>();
};

TEST_F(PluginTest, TheMethodOfTheTransactionChoosesTheDriver) {
  struct Case {
    const char* method;
    TestVan* expected;  // nullptr: no driver
  };
  for (const Case& c :
       {Case{"PM-DUMMY", dummy_.get()}, Case{"PM-CARD", terminal_.get()}, Case{"PM-QR", nullptr}}) {
    SCOPED_TRACE(c.method);
    // The counters are reset for each case, so each case checks only its own calls.
    terminal_->calls = dummy_->calls = 0;
    EXPECT_EQ(Pelmo::resCode(begin(c.method)), 200);
    Json answer = call("ext.approvePayment", Json{{"amount", 1000}});
    // PM-QR's type has no registered driver, so the approval is refused before any driver runs.
    if (!c.expected) {
      EXPECT_EQ(Pelmo::resCode(answer), 400);
      EXPECT_EQ(Pelmo::resMessage(answer), "Payment method not specified");
      EXPECT_EQ(terminal_->calls + dummy_->calls, 0);
    } else {
      EXPECT_EQ(Pelmo::resCode(answer), 200);
      EXPECT_EQ(c.expected->calls, 1);
      EXPECT_EQ(c.expected->tranNo, "T-1");
    }
  }
  // A method the store does not know keeps the driver chosen before.
  begin("PM-CARD");
  // This method's payment type is not found, so _selectVan keeps the card driver chosen just
  // before.
  begin("PM-UNKNOWN");
  terminal_->calls = 0;
  call("ext.approvePayment", Json{{"amount", 1000}});
  EXPECT_EQ(terminal_->calls, 1);
}

TEST_F(PluginTest, ApprovalHandsTheDriverTheAmountsAndRepliesWithWhatItFilled) {
  begin("PM-CARD");
  terminal_->answer = [](Json& result) {
    result["cardNo"] = "9410123456781234";
    result["cardName"] = "BC";
    result["aqName"] = "ACQ";
    result["appDate"] = "20240501";
    result["appNo"] = "A77";
    result["appSeqNo"] = "S9";
    result["vanResMsg"] = "Approved";
    return true;
  };
  // taxExempt is absent and reads as 0, and the price handed on is 11000 - 1000 - 0 = 10000.
  Json answer = call("ext.approvePayment", Json{{"amount", 11000}, {"tax", 1000}, {"tip", 0}});
  EXPECT_EQ(terminal_->handed["appType"], "1");
  EXPECT_EQ(terminal_->handed["totalAmount"], 11000);
  EXPECT_EQ(terminal_->handed["amount"], 10000);
  EXPECT_EQ(terminal_->handed["tax"], 1000);
  EXPECT_EQ(terminal_->handed["gratuity"], 0);
  EXPECT_EQ(terminal_->handed["taxExempt"], 0);
  // The driver also gets the caller's params unchanged.
  EXPECT_EQ(terminal_->request["tax"], 1000);

  EXPECT_EQ(Pelmo::resCode(answer), 200);
  EXPECT_EQ(Pelmo::resMessage(answer), "Approved");
  Json reply = Pelmo::result(answer);
  EXPECT_EQ(reply["amount"], 11000);
  EXPECT_EQ(reply["price"], 10000);
  EXPECT_EQ(reply["purchaseCompany"], "ACQ");
  EXPECT_EQ(reply["approvalNo"], "A77");
  EXPECT_EQ(reply["approvalResult"], (Json{{"appSeqNo", "S9"}}));
  // A key the driver left unset comes back as null.
  EXPECT_TRUE(reply["ctName"].is_null());
  // The reply (and so every log line of it) holds the card number as receipts show it.
  EXPECT_EQ(reply["cardNo"], "941012******1234");
}

TEST_F(PluginTest, EveryDriverOutcomeBecomesAResponseMap) {
  struct Case {
    const char* name;
    std::function<bool(Json&)> answer;
    std::int64_t code;
    std::string message;
  };
  // A false answer gives 500 with vanResMsg, an ApiException keeps its code and message, and any
  // other exception gives 500 with its text.
  const Case cases[] = {
      {"declined",
       [](Json& r) {
         r["vanResMsg"] = "Declined";
         r["vanPrintMsg"] = "Cancel refused";
         return false;
       },
       500, "Declined"},
      {"refused by the driver", [](Json&) -> bool { throw ApiException(409, "Terminal busy"); },
       409, "Terminal busy"},
      {"link library missing",
       [](Json&) -> bool { throw std::runtime_error("cannot load the link library"); }, 500,
       "cannot load the link library"},
  };
  begin("PM-CARD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terminal_->answer = c.answer;
    Json answer = call("ext.approvePayment", Json{{"amount", 500}});
    EXPECT_EQ(Pelmo::resCode(answer), c.code);
    EXPECT_EQ(Pelmo::resMessage(answer), c.message);
  }
  // A refused cancel reads the printed message, not the approval's.
  terminal_->answer = cases[0].answer;
  Json cancel = call("ext.cancelPayment",
                     Json{{"approvalNo", "A1"}, {"approvalDate", "20240501"}, {"amount", 500}});
  EXPECT_EQ(Pelmo::resCode(cancel), 500);
  EXPECT_EQ(Pelmo::resMessage(cancel), "Cancel refused");
  // The result map was reset before the cancel, so nothing from the approvals above is handed on.
  EXPECT_EQ(terminal_->handed,
            (Json{{"appType", "2"}, {"totalAmount", 500}, {"vanCode", "KRB209"}}));
}

TEST_F(PluginTest, BadPaymentParamsAreRefusedBeforeTheDriver) {
  begin("PM-CARD");
  terminal_->answer = [](Json& r) {
    r["appNo"] = "OLD";
    return true;
  };
  // A successful approval first leaves appNo OLD in the result, so each refused call below must
  // clear it.
  call("ext.approvePayment", Json{{"amount", 10}});
  struct Case {
    const char* name;
    Json params;
    std::string message;
  };
  // An amount of 0, a missing amount and "ten" all fail the amount check. "100" passes as a number
  // text, so in that case the array tax is what fails. A null approvalNo counts as missing.
  const Case cases[] = {
      {"ext.approvePayment", Json{{"amount", 0}}, "Invalid amount"},
      {"ext.approvePayment", Json::object(), "Invalid amount"},
      {"ext.approvePayment", Json{{"amount", "ten"}}, "Invalid amount"},
      {"ext.approvePayment", Json{{"amount", "100"}, {"tax", Json::array()}}, "Invalid tax"},
      {"ext.cancelPayment", Json{{"approvalDate", "20240501"}}, "Missing approval no"},
      {"ext.cancelPayment", Json{{"approvalNo", nullptr}, {"approvalDate", "1"}},
       "Missing approval no"},
      {"ext.cancelPayment", Json{{"approvalNo", "A1"}}, "Missing approval date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Json answer = call(c.name, c.params);
    EXPECT_EQ(Pelmo::resCode(answer), 400);
    EXPECT_EQ(Pelmo::resMessage(answer), c.message);
    // Cleared even though the call never reached the driver.
    EXPECT_EQ(plugin_->vanResult(), Json::object());
  }
  // Only the approval made before the loop reached the driver.
  EXPECT_EQ(terminal_->calls, 1);
}

TEST_F(PluginTest, TransactionsLeaveABeginAndAnEndRow) {
  struct Case {
    Json approDate;
    std::optional<std::string> date, time;
  };
  // The appro_date cases: 14 characters split into 8 and 6, 8 characters leave an empty time, 4
  // characters are kept whole as the date, and null leaves both fields unset.
  const Case cases[] = {{"20240501", "20240501", ""},
                        {"20240501123456", "20240501", "123456"},
                        {"2024", "2024", ""},
                        {nullptr, std::nullopt, std::nullopt}};
  currentStoreTerminalId = "TRM1";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.approDate.dump());
    const std::string tranNo = "T-" + std::to_string(++n);
    begin("PM-CARD", tranNo);
    // begin stores the number, and the end call below must clear it.
    EXPECT_EQ(plugin_->tranNo(), tranNo);
    // Every other answer carries a name in a legacy charset: printed with replacement
    // characters, and still stored masked.
    const bool legacyName = n % 2 == 1;
    terminal_->answer = [legacyName](Json& r) {
      r["cardNo"] = "9410123456781234";
      if (legacyName) r["cardName"] = "BC \xB1\xE2";
      return true;
    };
    call("ext.approvePayment", Json{{"amount", 11000}});
    Json end = call("ext.endTransaction", Json{{"common",
                                                {{"tran_no", tranNo},
                                                 {"req_timestamp", "20240501120000"},
                                                 {"res_timestamp", "20240501120005"},
                                                 {"res_code", "0000"}}},
                                               {"content",
                                                {{"appr_type", "PM-CARD"},
                                                 {"appro_no", "A77"},
                                                 {"appro_date", c.approDate},
                                                 {"device_code", "D1"}}}});
    EXPECT_EQ(Pelmo::resCode(end), 200);
    EXPECT_FALSE(plugin_->tranNo().has_value());
    std::optional<entity::ApprovalMaster> first, last;
    // Only rows of this transaction count, since the log keeps the rows of earlier cases. Status
    // 00 marks the begin row, and anything else is the end row.
    for (const auto& row : approvals()) {
      if (row.approvalTransactionNumber != tranNo) continue;
      (row.status == "00" ? first : last) = row;
    }
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->transactionType, "0");
    EXPECT_EQ(first->storeId, "S1");
    EXPECT_EQ(first->sourceTerminalId, "TRM1");
    EXPECT_EQ(first->amount, "11000");
    EXPECT_EQ(first->requestType, "D1");
    EXPECT_EQ(first->synchronizedYn, false);
    // The id is checked only for its length of 36 characters.
    EXPECT_EQ(first->id->size(), 36u);
    EXPECT_EQ(last->transactionType, "1");
    EXPECT_EQ(last->status, "10");
    EXPECT_EQ(last->responseCode, "0000");
    EXPECT_EQ(last->approvalNumber, "A77");
    EXPECT_EQ(last->approvalDate, c.date);
    EXPECT_EQ(last->approvalTime, c.time);
    ASSERT_TRUE(last->resVan);
    // The stored result holds only the masked card number, and it keeps its totals as numbers.
    EXPECT_EQ(last->resVan->find("9410123456781234"), std::string::npos);
    EXPECT_NE(last->resVan->find("941012******1234"), std::string::npos);
    EXPECT_NE(last->resVan->find("\"totalAmount\":11000"), std::string::npos);
    EXPECT_EQ(last->resVan->find("BC \xEF\xBF\xBD") != std::string::npos, legacyName);
  }
  currentStoreTerminalId.clear();
}

// A card approval's or cancel's begin row waits for the terminal's exchange (or the end
// row) and is stored with it; any other transaction, or one of an unknown method, may never
// end, so its begin row is stored at once.
TEST_F(PluginTest, ACardBeginRowIsStoredWhenTheTerminalIsAsked) {
  // Each begin has a target_api and no timestamps, and the method decides whether the driver is
  // known.
  const auto beginFor = [&](const char* api, const char* method, const std::string& tranNo) {
    call("ext.beginTransaction",
         Json{{"common", {{"tran_no", tranNo}, {"target_api", api}}},
              {"content", {{"appr_type", method}, {"total_amount", 11000}}}});
  };
  const auto begun = [&] {
    std::vector<std::string> tranNos;
    for (const auto& row : approvals())
      if (row.status == "00") tranNos.push_back(row.approvalTransactionNumber.value_or(""));
    std::sort(tranNos.begin(), tranNos.end());
    return tranNos;
  };
  using TranNos = std::vector<std::string>;

  beginFor("payment/approve", "PM-CARD", "T-1");
  // Pending engine work runs first, so an empty list shows the row is held back and is not merely
  // waiting to be written.
  testing::drainEngine();
  EXPECT_EQ(begun(), TranNos{});
  // The approval releases the parked row before asking the driver.
  call("ext.approvePayment", Json{{"amount", 1000}});
  EXPECT_EQ(begun(), TranNos{"T-1"});

  beginFor("payment/cancel", "PM-CARD", "T-2");
  // A cancel that never reaches the terminal stores its begin row together with the end row.
  call("ext.endTransaction", Json{{"common", {{"tran_no", "T-2"}, {"res_code", "408"}}}});
  EXPECT_EQ(begun(), (TranNos{"T-1", "T-2"}));

  // Neither a target that is not approve or cancel nor an unknown method is parked.
  beginFor("payment/get_van_data", "PM-CARD", "T-3");
  beginFor("payment/approve", "PM-UNKNOWN", "T-4");
  EXPECT_EQ(begun(), (TranNos{"T-1", "T-2", "T-3", "T-4"}));
}

TEST_F(PluginTest, AnApprovalRowThatCannotBeWrittenDoesNotChangeTheAnswer) {
  testing::LogCapture log;
  // The database is taken away for the begin call and put back right after.
  auto open = onEngine([] {
    auto db = posDatabaseSlot.shared();
    posDatabaseSlot.set(nullptr);
    return db;
  });
  // The answer and the transaction number must not depend on the row being written; the failure
  // shows only in the log.
  Json answer = call("ext.beginTransaction", Json{{"common", {{"tran_no", "T-9"}}}});
  onEngine([&] { posDatabaseSlot.set(open); });
  EXPECT_EQ(Pelmo::resCode(answer), 200);
  EXPECT_EQ(plugin_->tranNo(), "T-9");
  bool logged = false;
  for (const auto& line : log.lines())
    logged |= line.find("Approval record not stored") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(PluginTest, CallsWithNothingToDoSucceedAndUnknownOnesFail) {
  // Every quiet call answers success, even with no params.
  for (const char* name : {"device.initPrinter", "device.openDrawer", "ext.init", "tender.readCard",
                           "sync.intentSend", "device.nextPrint"}) {
    EXPECT_EQ(Pelmo::resMessage(call(name)), "success") << name;
  }
  // isK9 is always refused with 500 Not K9.
  Json isK9 = call("device.isK9");
  EXPECT_EQ(Pelmo::resCode(isK9), 500);
  EXPECT_EQ(Pelmo::resMessage(isK9), "Not K9");
  Json path = call("device.getPath");
  EXPECT_TRUE(
      std::filesystem::path(Pelmo::result(path, "codePath").get<std::string>()).is_absolute());
  try {
    // An unknown name gives no response map, only an error that carries the name.
    call("device.selfDestruct");
    ADD_FAILURE() << "an unknown call must fail";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "device.selfDestruct has not been implemented.");
  }
}

// A pseudo-terminal stands in for the printer: the job is written on its far end and read
// back from the near one.
class PtyPrinter {
 public:
  PtyPrinter() {
    // The test reads the master end, and the path of the other end is the port the output writes
    // to.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master_);
    ::unlockpt(master_);
    path_ = ::ptsname(master_);
    // Raw mode on both ends lets bytes pass through unchanged, with no line editing or newline
    // translation.
    termios raw{};
    ::tcgetattr(master_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master_, TCSANOW, &raw);
    // Held open so the far end never hangs up between jobs.
    keep_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    ::tcsetattr(keep_, TCSANOW, &raw);
  }
  ~PtyPrinter() {
    ::close(keep_);
    ::close(master_);
  }
  const std::string& path() const { return path_; }

  // Blocks until size bytes arrive or a read fails or reaches end of file, so it may return fewer
  // bytes.
  std::string take(std::size_t size) {
    std::string got;
    char buffer[4096];
    while (got.size() < size) {
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // Everything written so far, without waiting for more.
  std::string available() {
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;)
      got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }

  // Writes a job in small pieces, giving other writers every chance to cut in.
  static void write(const std::string& markup, const std::string& port, std::optional<int>) {
    // Opens the port again for each job, and a port that cannot be opened throws an ApiException,
    // as the output contract expects.
    int fd = ::open(port.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) throw ApiException(500, "Cannot open " + port);
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    // Writing in 16-byte pieces with a yield between them means two concurrent jobs would
    // interleave without the plugin's port lock.
    for (std::size_t at = 0; at < markup.size(); at += 16) {
      auto piece = markup.substr(at, 16);
      if (::write(fd, piece.data(), piece.size()) < 0) break;
      std::this_thread::yield();
    }
    ::close(fd);
  }

 private:
  int master_ = -1;
  int keep_ = -1;
  std::string path_;
};

TEST_F(PluginTest, PrintingChecksThePrinterThenWritesWholeJobsToItsPort) {
  PtyPrinter printer;
  std::vector<std::optional<int>> bauds;
  std::mutex seen;
  // The output records each baud it is given under its own mutex, since jobs may run concurrently,
  // then writes to the pseudo-terminal.
  PelmoPayApiPluginWindows::setPrinterOutput(
      [&](const std::string& markup, const std::string& port, std::optional<int> baud) {
        {
          std::lock_guard lock(seen);
          bauds.push_back(baud);
        }
        PtyPrinter::write(markup, port, baud);
      });
  onEngine([&] {
    // The receipt printer gets type "03" and the kitchen printer model "000", so the refusals
    // below are reached.
    world_->setting("DEV", "RECEIPT_PRINTER", {{1, "P1"}, {2, "03"}, {6, "COM7"}, {8, "9600"}});
    world_->setting("DEV", "KITCHEN_PRINTER", {{1, "000"}});
  });
  struct Case {
    Json params;
    std::int64_t code;
    std::string message;
  };
  // Each refusal comes before anything is written: missing params answer 400 and printer settings
  // answer 500.
  const Case refused[] = {
      {Json{{"data", "x"}}, 400, "Missing printer name"},
      {Json{{"printerName", "receipt"}}, 400, "Missing data"},
      {Json{{"printerName", "kitchen"}, {"data", "x"}}, 500, "Printer is not setup"},
      {Json{{"printerName", "receipt"}, {"data", "x"}}, 500, "Only support serial printer"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.params.dump());
    Json answer = call("device.print", c.params);
    EXPECT_EQ(Pelmo::resCode(answer), c.code);
    EXPECT_EQ(Pelmo::resMessage(answer), c.message);
  }
  onEngine([&] {
    // The receipt printer now has type 02 and the pseudo-terminal as its port.
    world_->setting("DEV", "RECEIPT_PRINTER",
                    {{1, "P1"}, {2, "02"}, {6, printer.path()}, {8, "9600"}});
  });

  // Two jobs for one port at once: each comes out whole.
  const std::string first(4000, 'A'), second(4000, 'B');
  auto done = std::make_shared<std::promise<std::vector<Json>>>();
  auto future = done->get_future();
  // Both calls start together on the engine, and the promise is set only after both have answered,
  // whatever order they finish in.
  onEngine([&] {
    auto one = Reply::spawn(
        Engine::instance().executor(),
        plugin_->invokeMethod("device.print", Json{{"printerName", "receipt"}, {"data", first}}));
    auto two = Reply::spawn(
        Engine::instance().executor(),
        plugin_->invokeMethod("device.print", Json{{"printerName", "receipt"}, {"data", second}}));
    one.then([two, done](std::exception_ptr, const Json& a) {
      two.then([a, done](std::exception_ptr, const Json& b) { done->set_value({a, b}); });
    });
  });
  // Reads both jobs' bytes, 8000 in all, then waits for the two answers.
  std::string out = printer.take(first.size() + second.size());
  auto answers = future.get();
  EXPECT_EQ(Pelmo::resCode(answers[0]), 200);
  EXPECT_EQ(Pelmo::resCode(answers[1]), 200);
  // Either order passes, but each job must be one unbroken run of its own letter.
  EXPECT_TRUE(out == first + second || out == second + first)
      << out.size() << " bytes: " << out.substr(0, 64);
  // The setting "9600" reaches the output as the number 9600 for each job.
  EXPECT_EQ(bauds, (std::vector<std::optional<int>>{9600, 9600}));

  // A printer failure is an answer, not an error of the call.
  PelmoPayApiPluginWindows::setPrinterOutput(
      [](const std::string&, const std::string&, std::optional<int>) {
        throw ApiException(503, "Paper out");
      });
  // The output's 503 is not kept, because a printer failure always answers 500 with its message.
  Json failed = call("device.print", Json{{"printerName", "receipt"}, {"data", "x"}});
  EXPECT_EQ(Pelmo::resCode(failed), 500);
  EXPECT_EQ(Pelmo::resMessage(failed), "Paper out");
}

TEST_F(PluginTest, ThePrintJobReachesTheSerialPrinter) {
  PtyPrinter printer;
  // No output is replaced here, so the job goes through the serial printer to the pseudo-terminal.
  onEngine([&] {
    world_->setting("DEV", "RECEIPT_PRINTER",
                    {{1, "P1"}, {2, "02"}, {6, printer.path()}, {8, "19200"}});
  });
  Json answer = call("device.print",
                     Json{{"printerName", "receipt"}, {"data", "<@START>\nHELLO PRINTER\n<@END>"}});
  EXPECT_EQ(Pelmo::resCode(answer), 200) << answer.dump();
  // Only the text line is looked for, not the whole markup.
  std::string out = printer.available();
  EXPECT_NE(out.find("HELLO PRINTER"), std::string::npos) << out.size() << ": " << out;

  onEngine([&] {
    world_->setting("DEV", "RECEIPT_PRINTER",
                    {{1, "P1"}, {2, "02"}, {6, "/dev/no-such-port"}, {8, "19200"}});
  });
  // A port that does not exist answers 500, and its message must start with the port in the form
  // shown.
  Json unreachable = call("device.print", Json{{"printerName", "receipt"}, {"data", "x"}});
  EXPECT_EQ(Pelmo::resCode(unreachable), 500);
  EXPECT_EQ(Pelmo::resMessage(unreachable).rfind("Port (/dev/no-such-port)", 0), 0u);
}

}  // namespace
}  // namespace pelmo
