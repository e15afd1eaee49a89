#include "Util/MyPrefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Util/InstallationKey.h"
#include "Util/Log.h"
#include "Util/SecureRandom.h"
#include "Util/Security.h"

namespace pelmo {
namespace {

using namespace std::chrono;

// A fresh data folder per test; "restart" means a new MyPrefs on the same folder.
class MyPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("prefs-" + SecureRandom::uuidV4());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::unique_ptr<MyPrefs> start() {
    auto prefs = std::make_unique<MyPrefs>();
    prefs->init(folder_);
    return prefs;
  }
  std::string fileText(const std::string& name) const {
    std::ifstream in(folder_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path folder_;
};

TEST_F(MyPrefsTest, AFreshInstallationLoadsTheDefaults) {
  auto prefs = start();
  EXPECT_TRUE(prefs->isInit());
  EXPECT_FALSE(prefs->useTraceLog());  // trace logging waits until switched on
  EXPECT_TRUE(prefs->useAutoCashierIn());
  EXPECT_EQ(prefs->barcodeScannerMode(), "0");
  EXPECT_EQ(prefs->serverIndex(), 0);
  EXPECT_EQ(prefs->loginId(), "");
  EXPECT_EQ(prefs->storeTerminalId(), "");
  EXPECT_FALSE(prefs->isPaused());
  EXPECT_FALSE(prefs->isSecurityLoginPw());
  EXPECT_EQ(prefs->pauseEndTime(), std::nullopt);
  EXPECT_GE(prefs->halykQrInvoiceId(), 100000);
  EXPECT_LT(prefs->halykQrInvoiceId(), 200000);
}

TEST_F(MyPrefsTest, ValuesSurviveARestartInOwnerOnlyFiles) {
  const LocalDateTime pauseEnd = local_days{2024y / March / 5} + 13h + 4min + 5s + 678ms;
  {
    auto prefs = start();
    EXPECT_TRUE(prefs->setEmployeeId("E-17"));
    EXPECT_TRUE(prefs->setServerIndex(3));
    EXPECT_TRUE(prefs->setUseTraceLog(true));
    EXPECT_TRUE(prefs->setStoreId("S1"));
    EXPECT_TRUE(prefs->setIsPaused(true));
    EXPECT_TRUE(prefs->setPauseEndTime(pauseEnd));
    EXPECT_TRUE(prefs->setTransactionNo("tx-1"));
    EXPECT_TRUE(prefs->setEmployeeName("Kim"));  // written, never read back
  }
  auto prefs = start();
  EXPECT_EQ(prefs->employeeId(), "E-17");
  EXPECT_EQ(prefs->serverIndex(), 3);
  EXPECT_TRUE(prefs->useTraceLog());
  EXPECT_TRUE(prefs->isPaused());
  EXPECT_EQ(prefs->pauseEndTime(), pauseEnd);
  EXPECT_EQ(prefs->transactionNo(), "tx-1");
  EXPECT_NE(fileText("store.json").find("\"S1.isPaused\""), std::string::npos);
  EXPECT_NE(fileText("default.json").find("\"employeeName\""), std::string::npos);

  for (const char* name : {"default.json", "store.json", InstallationKey::kFileName}) {
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }

  // a cleared pause end removes its key, and stays none after a restart
  EXPECT_TRUE(prefs->setPauseEndTime(std::nullopt));
  EXPECT_EQ(fileText("store.json").find("pauseEndTime"), std::string::npos);
  EXPECT_EQ(start()->pauseEndTime(), std::nullopt);
}

TEST_F(MyPrefsTest, StoreEntriesFollowTheCurrentStore) {
  auto prefs = start();
  // while no store is current the keys are "." + name
  EXPECT_TRUE(prefs->setStoreTerminalId("T0"));
  EXPECT_NE(fileText("store.json").find("\".storeTerminalId\""), std::string::npos);
  EXPECT_EQ(start()->storeTerminalId(), "T0");

  prefs->setStoreId("A");
  prefs->init(folder_, /*storeChanged=*/true);
  EXPECT_EQ(prefs->storeTerminalId(), "");
  prefs->setIsPaused(true);
  prefs->setStoreId("B");
  prefs->init(folder_, true);
  EXPECT_FALSE(prefs->isPaused());
  prefs->setStoreId("A");
  prefs->init(folder_, true);
  EXPECT_TRUE(prefs->isPaused());
}

TEST_F(MyPrefsTest, TheLoginPasswordIsStoredUnderTheInstallationKeyOnly) {
  const std::string password = "pa55-word-비밀";
  {
    auto prefs = start();
    std::vector<std::string> lines;
    auto old = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
    prefs->setLoginId("login-7");
    prefs->setLoginPassword(password);
    Log::setSink(old);
    for (const auto& line : lines) EXPECT_EQ(line.find(password), std::string::npos);
  }
  const std::string stored = fileText("default.json");
  EXPECT_EQ(stored.find(password), std::string::npos);
  EXPECT_EQ(stored.find(Security::encrypt(password, "login-7")), std::string::npos);
  EXPECT_EQ(start()->loginPassword(), password);

  // with the installation key gone the stored password cannot be read: it counts as empty
  std::filesystem::remove(folder_ / InstallationKey::kFileName);
  EXPECT_EQ(start()->loginPassword(), "");
}

TEST_F(MyPrefsTest, TheInvoiceCounterIsStoredBeforeItIsUsed) {
  auto prefs = start();
  const std::int64_t first = prefs->nextHalykQrInvoiceId();
  // a crash right now: the next start continues after the number handed out
  EXPECT_EQ(start()->halykQrInvoiceId(), first + 1);
  EXPECT_EQ(prefs->nextHalykQrInvoiceId(), first + 1);

  // when the box cannot be written no number is handed out
  std::filesystem::create_directory(folder_ / "default.json.tmp");
  std::filesystem::create_directory(folder_ / "store.json.tmp");
  std::vector<std::string> lines;
  auto old = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_THROW(prefs->nextHalykQrInvoiceId(), std::runtime_error);
  EXPECT_FALSE(prefs->setTransactionNo("tx-2"));
  Log::setSink(old);
  EXPECT_EQ(prefs->halykQrInvoiceId(), first + 2);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("was not saved"), std::string::npos);
}

TEST_F(MyPrefsTest, MisuseIsRefusedWithAnError) {
  MyPrefs unopened;
  EXPECT_FALSE(unopened.isInit());
  EXPECT_THROW(unopened.setEmployeeId("x"), std::logic_error);
  EXPECT_THROW(unopened.setPauseEndTime(std::nullopt), std::logic_error);
  EXPECT_EQ(unopened.employeeId(), "");

  {
    auto prefs = start();
    prefs->setUserType("U");
    prefs->setEmployeeId("E-1");
  }
  // a flag where a text belongs: the load stops there with a type error
  KeyValueBox(folder_, "default").put("loginDomain", true);
  MyPrefs prefs;
  EXPECT_THROW(prefs.init(folder_), TypeError);
  EXPECT_EQ(prefs.userType(), "U");   // read before the bad entry
  EXPECT_EQ(prefs.employeeId(), "");  // after it: still the previous value
}

}  // namespace
}  // namespace pelmo
