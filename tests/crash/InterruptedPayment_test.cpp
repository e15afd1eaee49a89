// A card payment or void interrupted between the terminal's answer and its commit. The
// engine pays in a child process (this program again) against the terminal simulator of the
// test process and is held at one of three points, then killed with SIGKILL:
//   - "pay": the terminal has approved, before the bridge has the reply;
//   - "hold": the bridge has delivered the reply and the sale is being written, held inside
//     its transaction (a trigger on the payment lines calls a function that never returns);
//   - "voidhold": a card sale is paid, then voided, and held the same way while the void row
//     is written after the terminal cancelled.
// A second child starts the engine on the same data folder: "start" kills itself at once
// after the start, "records" writes down what the start kept and exits, "revoid" voids the
// sale again after the start and writes down what it kept and what the void left. Then this
// process starts it once more, finds the one record of the interrupted payment and uploads
// it to the back-office simulator.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <api/v1/sync_messages.pb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BackOfficeSim.h"
#include "DataFolder.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Connection.h"
#include "Database/TraceDatabase.h"
#include "Engine.h"
#include "EngineDomains.h"
#include "TermSim.h"
#include "Util/MyPrefs.h"
#include "grpc/GRpcClient.h"
#include "payment/ReqVestranPtrm.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"
#include "pelmo/PelmoPayApiPlatform.h"
#include "tender/Tender.h"
#include "tender/testing/CardStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using pelmo::Json;
using pelmo::testing::answerOf;
using pelmo::testing::onEngine;

constexpr const char* kRole = "KIOSK_CRASH_ROLE";
constexpr const char* kData = "KIOSK_CRASH_DATA";
constexpr const char* kPort = "KIOSK_CRASH_PORT";

bool eventually(const std::function<bool()>& condition,
                std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One command through the facade; fails the child when it is not answered 200.
Json command(const std::string& name, const Json& params) {
  const Json answer = answerOf([&] { return pelmo::Pelmo::invoke(name, params); });
  if (answer.is_null() || answer["common"]["resCode"] != 200)
    throw std::runtime_error(name + " failed: " + answer.dump());
  return answer;
}

Json startParams() {
  return Json{{"IS_ZUVRA", true}, {"SERVER_REGION", "ALL"}};
}


// The engine's own platform, except that once the terminal has answered an approval the
// engine stops there, before the payment is recorded, and says so in a file.
class StopAfterApproval : public pelmo::PelmoPayApiPlatform {
 public:
  StopAfterApproval(std::shared_ptr<pelmo::PelmoPayApiPlatform> inner, fs::path signal)
      : inner_(std::move(inner)), signal_(std::move(signal)) {}
  asio::awaitable<Json> invokeMethod(std::string name, Json params) override {
    const bool approval = name == "ext.approvePayment";
    Json answer = co_await inner_->invokeMethod(std::move(name), std::move(params));
    if (approval) {
      std::ofstream(signal_) << answer.dump();
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    co_return answer;
  }
  void listenEvents(EventCallback onEvent) override { inner_->listenEvents(std::move(onEvent)); }

 private:
  std::shared_ptr<pelmo::PelmoPayApiPlatform> inner_;
  fs::path signal_;
};

// Where the "hold" child says it is held.
fs::path heldSignal;

// The SQL function the hold trigger calls: it never returns, so the sale's transaction never
// commits. The engine's queued preference writes reach the disk first (a put waits for them),
// as they would in any pause longer than a disk write.
void holdTheSale(sqlite3_context* context, int, sqlite3_value**) {
  pelmo::MyPrefs& prefs = pelmo::MyPrefs::instance();
  (void)prefs.setLastSyncTime(prefs.lastSyncTime());
  std::ofstream(heldSignal) << "";
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  sqlite3_result_null(context);
}

// Installs the hold on the payment lines of the engine's connection; `data`/held says when it
// holds.
void holdPaymentLines(const fs::path& data) {
  heldSignal = data / "held";
  pelmo::sqlite::Connection& db = pelmo::posDatabaseSlot.get().database();
  if (sqlite3_create_function(db.handle(), "kiosk_hold_sale", 0, SQLITE_UTF8, nullptr, holdTheSale,
                              nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error("the hold function cannot be installed");
  db.exec(
      "CREATE TEMP TRIGGER kiosk_hold BEFORE INSERT ON main.SL1_SLS_ACC_HIS "
      "BEGIN SELECT kiosk_hold_sale(); END");
}

// The kiosk's card page: every card page shown is paid or cancelled at once.
pelmo::EventSubscription answerCardPages() {
  return onEngine([] {
    return pelmo::Pelmo::listenEvent("PAY", [](const Json& event) {
      if (event.value("type", "") != "showPage") return;
      Json params = event;
      params.erase("type");
      pelmo::Pelmo::invoke("tender.processPayment", params);
    });
  });
}

// Child roles "pay" and "hold": a card order on a fresh store, held after the terminal's
// approval ("pay") or in the sale's write ("hold").
int payRole(const fs::path& data, int port, bool holdSale) {
  pelmo::DataFolder::set(data);
  pelmo::installEngineDomains();
  command("device.initDevice", startParams());
  onEngine([&] {
    pelmo::testing::storeCardStore(pelmo::posDatabaseSlot.get());
    pelmo::tender::Tender::neighbours().uploadSales = [](bool) {};
    pelmo::payment::ReqVestranPtrm::instance().setPort(port);
    if (holdSale) {
      holdPaymentLines(data);
    } else {
      pelmo::PelmoPayApiPlatform::setInstance(std::make_shared<StopAfterApproval>(
          pelmo::PelmoPayApiPlatform::instance(), data / "approved"));
    }
  });
  auto pay = answerCardPages();
  const Json saved = command(
      "order.saveOrder", Json{{"items", Json::array({Json{{"itemId", "TI"}, {"qty", 1}}})}});
  const std::string orderId = saved["content"]["orderId"];
  std::ofstream(data / "order") << orderId;
  // Never answered: the engine is held after the approval.
  onEngine([&] {
    pelmo::Pelmo::invoke("tender.approvePayment", Json{{"orderId", orderId},
                                                       {"paymentMethodCode", "PM-CARD"},
                                                       {"amount", 11000},
                                                       {"currency", "KR"}});
  });
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// The start of a child on the data folder, with the terminal at `port`.
void startChild(const fs::path& data, int port) {
  pelmo::DataFolder::set(data);
  pelmo::installEngineDomains();
  command("device.initDevice", startParams());
  onEngine([&] {
    pelmo::tender::Tender::neighbours().uploadSales = [](bool) {};
    pelmo::payment::ReqVestranPtrm::instance().setPort(port);
  });
}

// Child role "voidhold": a card sale on a fresh store, then its void, held in the void's
// write after the terminal cancelled. The sale's id is in `data`/sale, its card payment's
// receipt number in `data`/receipt.
int voidHoldRole(const fs::path& data, int port) {
  startChild(data, port);
  onEngine([] { pelmo::testing::storeCardStore(pelmo::posDatabaseSlot.get()); });
  auto pages = answerCardPages();
  const Json saved = command("order.saveOrder",
                             Json{{"items", Json::array({Json{{"itemId", "TI"}, {"qty", 1}}})}});
  const Json paid = command("tender.approvePayment", Json{{"orderId", saved["content"]["orderId"]},
                                                          {"paymentMethodCode", "PM-CARD"},
                                                          {"amount", 11000},
                                                          {"currency", "KR"}});
  std::ofstream(data / "receipt") << paid["content"].value("receiptNo", "");
  const std::string salesId = onEngine([] {
    auto rows = pelmo::posDatabaseSlot.get().database().prepare("SELECT ID FROM SL1_SLS_HIS");
    return rows->step() ? std::string(rows->columnText(0)) : std::string();
  });
  std::ofstream(data / "sale") << salesId;
  onEngine([&] { holdPaymentLines(data); });
  // Never answered: the engine is held in the void's write.
  onEngine([&] {
    pelmo::Pelmo::invoke("tender.cancelPayment", Json{{"salesId", salesId}, {"amount", 11000}});
  });
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Child role "revoid": the start, then the void of the sale in `data`/sale once more. Writes
// {"records": the kept records of interrupted transactions, "answer": the void's answer,
// "sale": the sale's cancel type, "voids": [{transactionNo, approvalNo, amount}] of its void
// rows, "marker": the running transaction's number afterwards} into `data`/revoid.json.
int revoidRole(const fs::path& data, int port) {
  startChild(data, port);
  auto pages = answerCardPages();
  const Json records = onEngine([] {
    Json found = Json::array();
    auto rows = pelmo::traceDatabaseSlot.get().database().prepare(
        "SELECT LOG FROM SY1_TRACE_LOG WHERE instr(LOG, 'interrupted ') > 0");
    while (rows->step()) found.push_back(std::string(rows->columnText(0)));
    return found;
  });
  const Json answer = answerOf([&] {
    return pelmo::Pelmo::invoke("tender.cancelPayment",
                                Json{{"salesId", readFile(data / "sale")}, {"amount", 11000}});
  });
  const Json found = onEngine([&] {
    pelmo::sqlite::Connection& db = pelmo::posDatabaseSlot.get().database();
    auto sale = db.prepare("SELECT ifnull(CNCL_TP_CD, '') FROM SL1_SLS_HIS");
    Json result{{"records", records}, {"answer", answer}};
    result["sale"] = sale->step() ? std::string(sale->columnText(0)) : std::string("none");
    result["voids"] = Json::array();
    auto voids = db.prepare(
        "SELECT APRVL_TRANS_NO, PAY_APRVL_NO, TOT_AMT FROM SL1_SLS_ACC_HIS WHERE TOT_AMT < 0");
    while (voids->step())
      result["voids"].push_back(Json{{"transactionNo", std::string(voids->columnText(0))},
                                     {"approvalNo", std::string(voids->columnText(1))},
                                     {"amount", voids->columnDouble(2)}});
    result["marker"] = pelmo::MyPrefs::instance().transactionNo();
    return result;
  });
  std::ofstream(data / "revoid.json") << found.dump();
  std::_Exit(0);
}

// Child role "start": the start, then a crash right after it.
int startRole(const fs::path& data) {
  pelmo::DataFolder::set(data);
  pelmo::installEngineDomains();
  command("device.initDevice", startParams());
  std::ofstream(data / "started") << "";
  ::raise(SIGKILL);
  return 1;
}

// Child role "records": the start, then what it kept and how many payment lines the
// folder holds, as {"records": [...], "payments": N} in the file "records.json".
int recordsRole(const fs::path& data) {
  pelmo::DataFolder::set(data);
  pelmo::installEngineDomains();
  command("device.initDevice", startParams());
  const Json found = onEngine([] {
    Json records = Json::array();
    auto rows = pelmo::traceDatabaseSlot.get().database().prepare(
        "SELECT LOG FROM SY1_TRACE_LOG WHERE instr(LOG, 'interrupted card payment') > 0");
    while (rows->step()) records.push_back(std::string(rows->columnText(0)));
    auto lines = pelmo::posDatabaseSlot.get().database().prepare(
        "SELECT COUNT(*) FROM SL1_SLS_ACC_HIS");
    lines->step();
    return Json{{"records", records}, {"payments", lines->columnInt64(0)}};
  });
  std::ofstream(data / "records.json") << found.dump();
  // The engine's threads are not wound down: the answer is on disk.
  std::_Exit(0);
}

pid_t spawnRole(const std::string& role, const fs::path& data, int port) {
  std::vector<std::string> env;
  for (char** at = environ; *at; ++at) env.emplace_back(*at);
  env.push_back(std::string(kRole) + "=" + role);
  env.push_back(std::string(kData) + "=" + data.string());
  env.push_back(std::string(kPort) + "=" + std::to_string(port));
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<char*> argv{self.data(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  return pid;
}

int exitSignal(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::vector<std::string> traceLines(const std::string& containing) {
  return onEngine([&] {
    std::vector<std::string> lines;
    auto rows = pelmo::traceDatabaseSlot.get().database().prepare(
        "SELECT LOG FROM SY1_TRACE_LOG WHERE instr(LOG, ?1) > 0");
    rows->bindText(1, containing);
    while (rows->step()) lines.emplace_back(rows->columnText(0));
    return lines;
  });
}

TEST(InterruptedPayment, AKilledPaymentIsKeptOnceAtTheNextStartAndReachesTheBackOffice) {
  char pattern[] = "/tmp/kiosk-crash-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  const fs::path data = root / "data";
  fs::create_directories(data / "prefs");
  std::ofstream(data / "prefs" / "default.json") << R"({"storeId": "S1"})";
  std::ofstream(data / "prefs" / "store.json") << R"({"S1.storeTerminalId": "TRM1"})";
  termsim::TermSim terminal;  // the default script approves

  const pid_t payer = spawnRole("pay", data, terminal.Port());
  const bool approved = eventually([&] { return fs::exists(data / "approved"); });
  ::kill(payer, SIGKILL);
  EXPECT_EQ(exitSignal(payer), SIGKILL);
  ASSERT_TRUE(approved) << "the terminal never approved";
  const std::string orderId = readFile(data / "order");
  ASSERT_FALSE(orderId.empty());
  EXPECT_EQ(terminal.Connections(), 1);
  const Json marker = Json::parse(readFile(data / "prefs" / "store.json"));
  const std::string transactionNo = marker.value("S1.transactionNo", "");
  ASSERT_FALSE(transactionNo.empty()) << marker.dump();
  EXPECT_EQ(marker["S1.transactionData"], orderId);

  // A start that crashes right after it has kept the record.
  const pid_t starter = spawnRole("start", data, terminal.Port());
  EXPECT_EQ(exitSignal(starter), SIGKILL);
  ASSERT_TRUE(fs::exists(data / "started"));

  backoffice::BackOfficeSim backOffice;
  pelmo::DataFolder::set(data);
  pelmo::installEngineDomains();
  EXPECT_EQ(command("device.initDevice", startParams())["common"]["resCode"], 200);
  const auto records = traceLines("interrupted card payment");
  ASSERT_EQ(records.size(), 1u);
  const std::string& record = records.front();
  EXPECT_NE(record.find("order id " + orderId), std::string::npos) << record;
  EXPECT_NE(record.find("transaction number " + transactionNo), std::string::npos) << record;
  EXPECT_NE(record.find("amount 11000"), std::string::npos) << record;
  EXPECT_EQ(record.find("time unknown"), std::string::npos) << record;

  // The next trace-log upload carries it.
  onEngine([&] {
    pelmo::GRpcClient& client = pelmo::gRpcClient();
    client.setUrl(backOffice.grpcUrl());
    client.setAuthUrl(backOffice.authUrl());
  });
  const backoffice::Credentials credentials;
  auto login = [&]() -> asio::awaitable<bool> {
    co_return co_await pelmo::gRpcClient().login(credentials.domain, credentials.id,
                                                 credentials.password, credentials.userType);
  };
  ASSERT_TRUE(asio::co_spawn(pelmo::Engine::instance().executor(), login(), asio::use_future).get());
  asio::co_spawn(pelmo::Engine::instance().executor(), pelmo::gRpcClient().uploadTraceLog(),
                 asio::use_future)
      .get();
  const auto uploaded = [&] {
    for (const auto& received : backOffice.received("/api.v1.LogService/UploadLogCloud")) {
      const auto text = received.as<api::v1::LogMessage>().content().logtext();
      if (text.find("transaction number " + transactionNo) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(eventually(uploaded));
  onEngine([] {
    pelmo::posDatabaseSlot.set(nullptr);
    pelmo::traceDatabaseSlot.set(nullptr);
  });
  fs::remove_all(root);
}

// The window the record exists for: the terminal's answer is in and the bridge has handed
// it on, the sale is not committed.
TEST(InterruptedPayment, AKillAfterTheTerminalsAnswerBeforeTheSaleCommitsLeavesOneRecord) {
  char pattern[] = "/tmp/kiosk-crash-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  const fs::path data = root / "data";
  fs::create_directories(data / "prefs");
  std::ofstream(data / "prefs" / "default.json") << R"({"storeId": "S1"})";
  std::ofstream(data / "prefs" / "store.json") << R"({"S1.storeTerminalId": "TRM1"})";
  termsim::TermSim terminal;
  terminal.QueueScript("set:0065=30077731 ack reply read dle hold");

  const pid_t payer = spawnRole("hold", data, terminal.Port());
  const bool held = eventually([&] { return fs::exists(data / "held"); });
  ::kill(payer, SIGKILL);
  EXPECT_EQ(exitSignal(payer), SIGKILL);
  ASSERT_TRUE(held) << "the sale was never written";
  const std::string orderId = readFile(data / "order");
  ASSERT_FALSE(orderId.empty());
  EXPECT_EQ(terminal.Connections(), 1);

  const pid_t reader = spawnRole("records", data, terminal.Port());
  EXPECT_EQ(exitSignal(reader), 0);
  const Json found = Json::parse(readFile(data / "records.json"), nullptr, false);
  ASSERT_TRUE(found.is_object()) << "the restart wrote nothing";
  EXPECT_EQ(found["payments"], 0) << "the kill came before the commit";
  ASSERT_EQ(found["records"].size(), 1u) << found.dump();
  const std::string record = found["records"][0];
  EXPECT_NE(record.find("order id " + orderId + ","), std::string::npos) << record;
  EXPECT_NE(record.find("approval number 30077731"), std::string::npos) << record;
  EXPECT_NE(record.find("amount 11000"), std::string::npos) << record;
  fs::remove_all(root);
}

// A void cut off after the terminal cancelled, before the void was committed: the next start
// keeps one record of the interrupted void, and voiding the sale again completes it from the
// approval log without a second cancel at the terminal.
TEST(InterruptedPayment, AKillAfterTheTerminalCancelledBeforeTheVoidCommitsIsCompletedOnce) {
  char pattern[] = "/tmp/kiosk-crash-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  const fs::path data = root / "data";
  fs::create_directories(data / "prefs");
  std::ofstream(data / "prefs" / "default.json") << R"({"storeId": "S1"})";
  std::ofstream(data / "prefs" / "store.json") << R"({"S1.storeTerminalId": "TRM1"})";
  termsim::TermSim terminal;
  terminal.QueueScript("set:0065=30077731 ack reply read dle hold");
  terminal.QueueScript("set:0065=40088842 ack reply read dle hold");

  const pid_t voider = spawnRole("voidhold", data, terminal.Port());
  const bool held = eventually([&] { return fs::exists(data / "held"); });
  ::kill(voider, SIGKILL);
  EXPECT_EQ(exitSignal(voider), SIGKILL);
  ASSERT_TRUE(held) << "the void was never written";
  ASSERT_EQ(terminal.Connections(), 2) << "one approval and one cancel";
  const std::string salesId = readFile(data / "sale");
  ASSERT_FALSE(salesId.empty());
  const std::string receiptNo = readFile(data / "receipt");
  ASSERT_FALSE(receiptNo.empty());
  const Json marker = Json::parse(readFile(data / "prefs" / "store.json"));
  const std::string transactionNo = marker.value("S1.transactionNo", "");
  ASSERT_FALSE(transactionNo.empty()) << marker.dump();

  const pid_t revoider = spawnRole("revoid", data, terminal.Port());
  EXPECT_EQ(exitSignal(revoider), 0);
  const Json found = Json::parse(readFile(data / "revoid.json"), nullptr, false);
  ASSERT_TRUE(found.is_object()) << "the restart wrote nothing";
  ASSERT_EQ(found["records"].size(), 1u) << found.dump();
  const std::string record = found["records"][0];
  EXPECT_NE(record.find("interrupted void: receipt number " + receiptNo + ","), std::string::npos)
      << record;
  EXPECT_NE(record.find("transaction number " + transactionNo), std::string::npos) << record;
  EXPECT_NE(record.find("amount 11000"), std::string::npos) << record;
  EXPECT_NE(record.find("original approval number 30077731"), std::string::npos) << record;
  EXPECT_NE(record.find("cancel approval number 40088842"), std::string::npos) << record;

  EXPECT_EQ(terminal.Connections(), 2) << "the terminal was asked to cancel a second time";
  EXPECT_EQ(found["answer"]["common"]["resCode"], 200) << found["answer"].dump();
  EXPECT_EQ(found["sale"], "V");
  ASSERT_EQ(found["voids"].size(), 1u) << found.dump();
  EXPECT_EQ(found["voids"][0]["transactionNo"], transactionNo);
  EXPECT_EQ(found["voids"][0]["approvalNo"], "40088842");
  EXPECT_EQ(found["voids"][0]["amount"], -11000.0);
  EXPECT_EQ(found["marker"], "");
  fs::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* role = std::getenv(kRole)) {
    const fs::path data = std::getenv(kData);
    const int port = std::atoi(std::getenv(kPort));
    try {
      const std::string name = role;
      if (name == "pay" || name == "hold") return payRole(data, port, name == "hold");
      if (name == "records") return recordsRole(data);
      if (name == "voidhold") return voidHoldRole(data, port);
      if (name == "revoid") return revoidRole(data, port);
      return startRole(data);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "crash_tests %s: %s\n", role, error.what());
      return 1;
    }
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
