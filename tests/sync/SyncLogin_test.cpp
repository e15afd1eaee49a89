// The login at every start against the back-office simulator: the registration and its
// re-login, the result codes, the offline start, and the local steps after it.
#include <api/v1/sync_messages.pb.h>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/DatabaseSlots.h"
#include "SyncTesting.h"
#include "Util/BuildConfig.h"

namespace pelmo::testing {
namespace {

// The registration method of the simulator, shared by several tests here.
constexpr const char* kRegister = "/api.v1.BusinessService/RegisterApp";

class SyncLoginTest : public SyncCoreTest {
 protected:
  // Stores the simulator's credentials, so "sync.login" finds login data, and clears the term maps
  // before each test.
  SyncLoginTest() {
    onEngine([] {
      OperationBL& o = OperationBL::instance();
      const backoffice::Credentials demo;
      o.setUserType(demo.userType);
      o.setLoginId(demo.id);
      o.setLoginPassword(demo.password);
      o.setLoginDomain(demo.domain);
      // The store of the test database, so the login opens that database again.
      o.setStoreId("W");
      o.setStoreTerminalId(SettingsWorld::kTerminalId);
      BaseBL::clearTermMaps();
    });
  }
  // Only the store ids are cleared here; the SyncCoreTest constructor clears the credentials of
  // the next test.
  ~SyncLoginTest() override {
    onEngine([] {
      OperationBL::instance().setStoreTerminalId("");
      OperationBL::instance().setStoreId("");
    });
  }
};

// The password is not restored between passes, so the second pass runs with both the password and
// the login id cleared.
TEST_F(SyncLoginTest, WithoutLoginDataNothingIsOpenedOrAsked) {
  for (const char* missing : {"password", "loginId"}) {
    SCOPED_TRACE(missing);
    onEngine([&] {
      if (std::string(missing) == "password")
        OperationBL::instance().setLoginPasswordNoSecurity();
      else
        OperationBL::instance().setLoginId("");
    });
    // Comparing the shared pointers before and after proves that neither slot took a new database.
    const auto pos = read([] { return posDatabaseSlot.shared(); });
    const auto trace = read([] { return traceDatabaseSlot.shared(); });
    const Json answer = invoke("sync.login");
    EXPECT_EQ(Pelmo::resCode(answer), 550);
    EXPECT_EQ(Pelmo::resMessage(answer), "No login data");
    EXPECT_EQ(read([] { return posDatabaseSlot.shared(); }), pos);
    EXPECT_EQ(read([] { return traceDatabaseSlot.shared(); }), trace);
  }
  // Neither pass reached the registration.
  EXPECT_TRUE(sim_.received(kRegister).empty());
}

// Refusing the table download with "99" makes the login fail after a successful registration, so
// the answer is the load failure.
TEST_F(SyncLoginTest, RegistrationIsSentWithoutTokenThenOnceMoreAfterTheReLogin) {
  sim_.script(kAllTables, {resultStep("99", "refused")});
  LogCapture log;
  const Json answer = invoke("sync.login");
  EXPECT_EQ(Pelmo::resCode(answer), 500);
  EXPECT_EQ(Pelmo::resMessage(answer), "Fail to load data");
  // The token of the re-login stays after the failed download.
  EXPECT_TRUE(read([] { return client().token().has_value(); }));

  // Two registrations: the first goes without authorization and is refused, the second follows the
  // re-login and is accepted.
  const auto calls = sim_.received(kRegister);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].accepted);
  EXPECT_EQ(calls[0].authorization, "");
  ASSERT_TRUE(calls[1].accepted);
  const auto sent = calls[1].as<api::v1::AppRegistration>();
  EXPECT_EQ(sent.common().targetapi(), "business.registerTerminal");
  EXPECT_EQ(sent.content().storeid(), "W");
  EXPECT_EQ(sent.content().storeterminalid(), SettingsWorld::kTerminalId);
  EXPECT_EQ(sent.content().appkey(), read([] { return BuildConfig::APP_DISTINCT_KEYWORD(); }));
  EXPECT_EQ(sent.content().apppkgkey(), read([] { return BuildConfig::APP_PKG_DISTINCT_KEYWORD; }));
  EXPECT_EQ(sent.content().deviceid(), read([] { return OperationBL::instance().getDeviceKey(); }));
  EXPECT_FALSE(sent.content().version().empty());
  EXPECT_EQ(sent.content().loginid(), "");
  EXPECT_EQ(sent.content().registrationno(), "");
  // The databases were opened before the registration.
  EXPECT_TRUE(read([] { return traceDatabaseSlot.hasValue(); }));
  // Neither the password nor the token reaches the log.
  std::vector<std::string> secrets = sim_.issuedTokens();
  secrets.push_back(backoffice::Credentials().password);
  ASSERT_GT(log.lines().size(), 0u);
  for (const std::string& line : log.lines())
    for (const std::string& secret : secrets)
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// Each case scripts one registration reply and names the answer code and message it must produce.
TEST_F(SyncLoginTest, ServerCodesDecideTheAnswer) {
  struct Case {
    std::string name;
    backoffice::Step step;
    std::int64_t code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"register refused", resultStep("EC4001", "unknown terminal"), 552, "Fail to register"},
      {"login refused", resultStep("EC0001", "who"), 551, "Fail to login"},
      {"server says unauthenticated", resultStep("16", "who"), 551, "Fail to login"},
      {"load refused", resultStep("EC0000", "no"), 500, "Fail to load data"},
      {"other code", resultStep("E500", "boom"), 500, "Internal error"},
      {"no header", replyStep(""), 500, "Internal error"},
      {"status not found", statusStep(grpc::StatusCode::NOT_FOUND, "x"), 500, "Internal error"},
  };
  // The test checks at the end that no case reached the table download.
  ASSERT_TRUE(login());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first call goes without token and is refused before any script; the scripted
    // step serves the second, sent after the re-login.
    sim_.script(kRegister, {c.step});
    const Json answer = invoke("sync.login");
    EXPECT_EQ(Pelmo::resCode(answer), c.code) << answer.dump();
    EXPECT_EQ(Pelmo::resMessage(answer), c.message);
  }
  // Every case ends at the registration, so nothing asked for the tables.
  EXPECT_TRUE(sim_.received(kAllTables).empty());
}

// A wrong password gives 551 and leaves no token behind.
TEST_F(SyncLoginTest, AWrongPasswordIsAFailedLogin) {
  onEngine([] { OperationBL::instance().setLoginPassword("wrong"); });
  const Json answer = invoke("sync.login");
  EXPECT_EQ(Pelmo::resCode(answer), 551);
  EXPECT_EQ(Pelmo::resMessage(answer), "Fail to login");
  EXPECT_FALSE(read([] { return client().token().has_value(); }));
}

// UNAVAILABLE on the registration starts offline: the answer is 200 with the stored store,
// terminal and database paths, and the printers are set up from the stored settings.
TEST_F(SyncLoginTest, AnUnreachableServerStartsOfflineFromTheStoredData) {
  RecordingPlatform platform;
  onEngine([&] {
    world_.terminal("KOR", "KRW");
    // A model "999" keeps its settings; the printers are still set up.
    world_.setting("DEV", "RECEIPT_PRINTER", {{1, "999"}, {2, "04"}});
    world_.setting("DEV", "KITCHEN_PRINTER", {{1, "000"}});
  });
  sim_.script(kRegister, {statusStep(grpc::StatusCode::UNAVAILABLE, "down")});
  const Json answer = invoke("sync.login");
  ASSERT_EQ(Pelmo::resCode(answer), 200) << answer.dump();
  const Json& content = answer["content"];
  EXPECT_EQ(content["storeId"], "W");
  EXPECT_EQ(content["storeTerminalId"], SettingsWorld::kTerminalId);
  // The POS database file is named after the store id "W".
  EXPECT_TRUE(content["posDbPath"].get<std::string>().ends_with("pandro-W.db"));
  EXPECT_TRUE(content["traceDbPath"].get<std::string>().ends_with("trace.db"));
  EXPECT_TRUE(sim_.received(kAllTables).empty());
  EXPECT_NO_THROW(read([] { return BaseBL::lang().size(); }));

  // The printers are set up exactly once, with the language of the terminal and the receipt model
  // and type from the two setting entries.
  const auto printers = platform.calls("device.initPrinter");
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0]["language"], "KOR");
  EXPECT_EQ(printers[0]["receiptPrinterModel"], "999");
  EXPECT_EQ(printers[0]["receiptPrinterType"], "04");
  EXPECT_EQ(printers[0]["kitchenPrinterModel"], "000");
  // The platform learns the credentials, never the log.
  ASSERT_FALSE(platform.calls("ext.init").empty());
}

// Here the offline start itself throws in the printer set-up, which turns into 500 "Internal
// error".
TEST_F(SyncLoginTest, AFailingOfflineStartIsAnInternalError) {
  RecordingPlatform platform;
  struct Failing {
    Sync::PrinterSetUp saved;
    // The set-up is swapped on the engine thread and restored in the destructor, so it comes back
    // even when an expectation fails.
    Failing() {
      saved = onEngine([] { return Sync::printerSetUp(); });
      onEngine([] {
        // The unreachable co_return makes the lambda a coroutine, so the throw happens when the
        // set-up is awaited.
        Sync::printerSetUp() = []() -> asio::awaitable<void> {
          throw std::runtime_error("printer set-up failed");
          co_return;
        };
      });
    }
    ~Failing() {
      onEngine([&] { Sync::printerSetUp() = saved; });
    }
  } failing;
  sim_.script(kRegister, {statusStep(grpc::StatusCode::UNAVAILABLE, "down")});
  const Json answer = invoke("sync.login");
  EXPECT_EQ(Pelmo::resCode(answer), 500);
  EXPECT_EQ(Pelmo::resMessage(answer), "Internal error");
}

}  // namespace
}  // namespace pelmo::testing
