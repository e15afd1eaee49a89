// The local-preference side of OperationBL: server choice, login, ids and device values.
#include <gtest/gtest.h>

#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/ServerList.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Util/BuildConfig.h"
#include "Util/DeploymentConfig.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
#include "pelmo/ApiException.h"

namespace pelmo {
namespace {

using testing::SettingsWorld;

// prefs and bl are process-wide, so TearDown resets the deployment config, the region, the DEBUG
// switch and the server index for the next test.
class OperationBLPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three server entries: "development" has no grpc address, and no entry supplies an asp
    // address.
    DeploymentConfig::set("1", {{"kzProduction", {"https://auth.kz", "https://grpc.kz"}},
                                {"kzDevelopment", {"https://auth.kzdev", "https://grpc.kzdev"}},
                                {"development", {"https://auth.dev", std::nullopt}}});
  }
  void TearDown() override {
    DeploymentConfig::reset();
    serverRegion.clear();
    BuildConfig::DEBUG = false;
    prefs.setServerIndex(0);
  }

  MyPrefs& prefs = SettingsWorld::prefs();
  OperationBL& bl = OperationBL::instance();
};

TEST_F(OperationBLPrefsTest, TheRegionChoosesTheServerListAndABadIndexReadsAsTheFirst) {
  // Under DEV_KZ, index 0 is kzProduction and index 1 is kzDevelopment. Index 5 is out of range,
  // so the first entry is read and the stored index is put back to 0.
  serverRegion = "DEV_KZ";
  bl.setServerIndex(5);
  EXPECT_EQ(bl.getAuthServerUrl(), "https://auth.kz");
  EXPECT_EQ(prefs.serverIndex(), 0);
  EXPECT_EQ(bl.getGRpcApiServerUrl(), "https://grpc.kz");
  bl.setServerIndex(1);
  EXPECT_EQ(bl.getGRpcApiServerUrl(), "https://grpc.kzdev");
  // A negative index also reads as the first entry.
  bl.setServerIndex(-1);
  EXPECT_EQ(bl.getAuthServerUrl(), "https://auth.kz");
  EXPECT_EQ(bl.getAspServerUrl(), std::nullopt);

  serverRegion = "KZ";
  // Under KZ only one entry is listed, and DEBUG widens the list to six.
  EXPECT_EQ(ServerList::current().size(), 1u);
  BuildConfig::DEBUG = true;
  EXPECT_EQ(ServerList::current().size(), 6u);
  BuildConfig::DEBUG = false;

  for (const char* region : {"VPOS", "ZUVRA"})
    EXPECT_EQ(ServerList::entries(region, false).size(), 1u);
  // ALL lists six entries in this label order, and every value array lines up with it. Index 0 has
  // no grpc address, like development, and index 3 holds kzProduction's.
  serverRegion = "ALL";
  const std::vector<OperationBL::Text> labels = bl.getStringArray("label");
  const std::vector<OperationBL::Text> expected = {"개발서버 (DEV)",   "Разработка (DEV-KZ)",
                                                   "운영서버 (VPOS)",  "Реальная-версия KZ (KZ)",
                                                   "개발서버 (ZUVRA)", "운영서버 (ZUVRA)"};
  EXPECT_EQ(labels, expected);
  const auto grpc = bl.getStringArray("grpc");
  EXPECT_EQ(grpc[0], std::nullopt);  // not configured for this installation
  EXPECT_EQ(grpc[3], "https://grpc.kz");
  for (const auto& asp : bl.getStringArray("asp")) EXPECT_EQ(asp, std::nullopt);
}

TEST_F(OperationBLPrefsTest, ThePasswordIsKeptEncipheredUnderTheLoginId) {
  // The login id is set first because it keys the cipher.
  EXPECT_TRUE(bl.setLoginId("kiosk01"));
  EXPECT_TRUE(bl.setLoginPassword("s3cret"));
  EXPECT_TRUE(prefs.isSecurityLoginPw());
  EXPECT_NE(prefs.loginPassword(), "s3cret");
  EXPECT_EQ(bl.getLoginPassword(), "s3cret");

  // A stored value that is no cipher text (here a password kept in the clear by some
  // older writer) reads as empty, and the log line does not quote it.
  prefs.setLoginPassword("plain-s3cret");
  // The sink collects the log lines so the test can check that none of them quotes the stored
  // value.
  std::vector<std::string> lines;
  auto old = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(bl.getLoginPassword(), "");
  Log::setSink(old);
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;

  // With the flag cleared, the read returns the stored text unchanged, and that text is now empty.
  bl.setLoginPasswordNoSecurity();
  EXPECT_FALSE(prefs.isSecurityLoginPw());
  EXPECT_EQ(bl.getLoginPassword(), "");

  // Without a usable login id there is no key: nothing is stored, and the caller is told.
  for (const std::string& id : {std::string(), std::string(57, 'k')}) {
    bl.setLoginId(id);
    EXPECT_FALSE(bl.setLoginPassword("other")) << id.size();
    EXPECT_FALSE(prefs.isSecurityLoginPw());
    EXPECT_EQ(prefs.loginPassword(), "");
  }
}

TEST_F(OperationBLPrefsTest, TheDatabaseFileNameTakesOnlyAPlainStoreId) {
  // An empty store id yields no path rather than an error.
  bl.setStoreId("");
  EXPECT_EQ(bl.getPosDbPath(), "");
  bl.setStoreId("ST-0001_a");
  EXPECT_EQ(bl.getPosDbPath(), "pandro-ST-0001_a.db");
  // Each bad id holds a separator, a dot, a space or a non-ASCII byte and must throw ApiException
  // 400. Reaching ADD_FAILURE means the id was accepted.
  for (const char* bad : {"../x", "a/b", "a\\b", "a.b", "x y", "é"}) {
    SCOPED_TRACE(bad);
    bl.setStoreId(bad);
    try {
      bl.getPosDbPath();
      ADD_FAILURE() << "accepted";
    } catch (const ApiException& e) {
      EXPECT_EQ(e.resCode(), 400);
    }
  }
  // Restores the empty store id for later tests.
  bl.setStoreId("");
}

TEST_F(OperationBLPrefsTest, AStoreChangeSwitchesThePerStoreValues) {
  bl.setStoreId("A");
  bl.setStoreTerminalId("TA");
  bl.setUseAutoCashierIn(false);
  // Store B sees none of A's values: no terminal id, and auto cashier-in reads true.
  bl.setStoreId("B");
  EXPECT_EQ(bl.getStoreTerminalId(), "");
  EXPECT_TRUE(bl.getUseAutoCashierIn());
  // Switching back brings A's values again, so they are kept per store.
  bl.setStoreId("A");
  EXPECT_EQ(bl.getStoreTerminalId(), "TA");
  EXPECT_FALSE(bl.getUseAutoCashierIn());
  bl.setUseAutoCashierIn(true);
  bl.setStoreId("");
}

TEST_F(OperationBLPrefsTest, TheDeviceKeyIsTakenOnceAndKept) {
  // With no stored key, the first call takes the device id and stores it. A stored key is then
  // returned in place of a fresh device id.
  prefs.setDeviceKey("");
  const std::string first = bl.getDeviceKey();
  EXPECT_EQ(prefs.deviceKey(), first);
  prefs.setDeviceKey("FIXEDKEY");
  EXPECT_EQ(bl.getDeviceKey(), "FIXEDKEY");
  EXPECT_EQ(bl.getDeviceKey(), "FIXEDKEY");
  prefs.setDeviceKey("");
}

TEST_F(OperationBLPrefsTest, OrderSyncIsOffOnTheHandheldBuild) {
  // The keyword is process-wide, so it is saved here and restored at the end.
  const std::string keyword = BuildConfig::APP_DISTINCT_KEYWORD();
  BuildConfig::setAppDistinctKeyword("PANDRO_POS_HH");
  EXPECT_FALSE(bl.useOrderSync());
  // Any other keyword follows the preference.
  BuildConfig::setAppDistinctKeyword("PANDRO_POS_TB");
  EXPECT_EQ(bl.useOrderSync(), prefs.useOrderSync());
  BuildConfig::setAppDistinctKeyword(keyword);
}

}  // namespace
}  // namespace pelmo
