// Engine start-up end to end: the built console on a prepared data folder (preferences that
// name a store and a terminal, then a POS database with the terminal's row), outside a test
// run, so platform calls reach the in-process platform the console registers.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ShellQuote.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class DeviceStart : public ::testing::Test {
 protected:
  DeviceStart() {
    char pattern[] = "/tmp/kiosk-start-XXXXXX";
    root_ = mkdtemp(pattern);
    data_ = root_ / "data";
    fs::create_directories(data_ / "prefs");
    std::ofstream(data_ / "prefs" / "default.json") << R"({"storeId": "S1"})";
    std::ofstream(data_ / "prefs" / "store.json") << R"({"S1.storeTerminalId": "TRM1"})";
  }
  ~DeviceStart() override { fs::remove_all(root_); }

  // One answer per command line, in order; outside a test run unless `testRun`.
  std::vector<json> repl(const std::vector<json>& commands, bool testRun = false) {
    fs::path in = root_ / "stdin", out = root_ / "stdout";
    {
      std::ofstream input(in);
      for (const auto& command : commands) input << command.dump() << "\n";
    }
    std::string line = std::string(testRun ? "env PELMO_TEST_RUN=1 " : "env -u PELMO_TEST_RUN ") +
                       quoted(KIOSK_ENGINE_PATH) + " --data " +
                       quoted(data_.string()) + " repl <" + quoted(in.string()) + " >" +
                       quoted(out.string()) + " 2>" + quoted((root_ / "stderr").string());
    EXPECT_EQ(std::system(line.c_str()), 0);
    std::vector<json> answers;
    std::ifstream output(out);
    for (std::string text; std::getline(output, text);) answers.push_back(json::parse(text));
    EXPECT_EQ(answers.size(), commands.size());
    answers.resize(commands.size());
    return answers;
  }

  void sql(const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data_ / "databases" / "pandro-S1.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  static json command(const std::string& name, json params = nullptr) {
    return json{{"command", name}, {"params", params}};
  }

  fs::path root_, data_;
};

int code(const json& answer) {
  return answer["common"]["resCode"].get<int>();
}

TEST_F(DeviceStart, StartUpOpensTheStoreAndAnswersThroughTheInProcessPlatform) {
  const json start = {{"IS_ZUVRA", true}, {"SERVER_REGION", "ALL"}};
  auto first = repl({command("device.initDevice", start), command("device.getDevicePath"),
                     command("device.isK9"), command("settings.get", {{"key", "kiosk.returnTime"}}),
                     command("device.isPaused")});
  ASSERT_EQ(code(first[0]), 200) << first[0].dump();
  const json& content = first[0]["content"];
  EXPECT_EQ(content["posDbPath"], (data_ / "databases" / "pandro-S1.db").string());
  EXPECT_EQ(content["traceDbPath"], (data_ / "databases" / "trace.db").string());
  EXPECT_EQ(content["storeId"], "S1");
  EXPECT_EQ(content["storeTerminalId"], "TRM1");
  EXPECT_EQ(content["TLog"], false);
  EXPECT_EQ(content["external"], (data_ / "documents").string());
  EXPECT_EQ(content["backgroundService"], "started");
  EXPECT_EQ(first[1]["content"]["codePath"], fs::canonical(KIOSK_ENGINE_PATH).string());
  EXPECT_EQ(first[2]["common"]["resMessage"], "Is kiosk");
  EXPECT_EQ(first[3]["content"], (json{{"kiosk.returnTime", "60"}}));
  EXPECT_EQ(first[4]["common"]["resMessage"], "resumed");

  sql("INSERT INTO ST1_STR_TRM (STR_TRM_ID, DAT_1, DEV_UNIQ_VAL) VALUES ('TRM1', 'TLOG;PING', "
      "'DEV-7');");
  auto second = repl({command("device.initDevice", {{"SERVER_REGION", "ALL"}}),
                      command("device.getDeviceId"), command("device.isK9")});
  ASSERT_EQ(code(second[0]), 200) << second[0].dump();
  EXPECT_EQ(second[0]["content"]["TLog"], true);
  EXPECT_EQ(second[0]["content"]["TLogPing"], true);
  EXPECT_EQ(second[1]["content"]["deviceId"], "DEV-7");
  // A new process starts without the brand flag: the platform answers.
  EXPECT_EQ(second[2]["common"]["resMessage"], "Not K9");
}

// A test run's start-up sets the culture up for real: the store's receipt terms are loaded,
// so the cashier-out report of a shift opened after it answers with its figures.
TEST_F(DeviceStart, ATestRunStartUpLoadsTheReceiptTermsForTheCashierOutReport) {
  const json start = {{"IS_ZUVRA", true}, {"SERVER_REGION", "ALL"}};
  ASSERT_EQ(code(repl({command("device.initDevice", start)}, true)[0]), 200);
  sql("INSERT INTO BA1_I18N_TER (I18N_TER_ID, ENG) VALUES ('1585', 'Sales'), "
      "('9405', 'Approved'), ('9407', 'Cancelled');");
  auto answers = repl({command("device.initDevice", start),
                       command("store.cashierIn", {{"amount", 10000}}),
                       command("report.cashierOutReport", json::object())},
                      true);
  ASSERT_EQ(code(answers[0]), 200) << answers[0].dump();
  ASSERT_EQ(code(answers[1]), 200) << answers[1].dump();
  ASSERT_EQ(code(answers[2]), 200) << answers[2].dump();
  const json& report = answers[2]["content"];
  EXPECT_EQ(report["beginningBalance"], 10000.0);
  EXPECT_EQ(report["saleAmount"], 0.0);
  EXPECT_EQ(report["settlementAmount"], 10000.0);
}

}  // namespace
