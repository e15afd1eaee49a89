/*
 * Tests of the device domain, run on the engine thread through onEngine and answerOf. A direct
 * test covers the database slots. DeviceStartTest points the data folder at a temporary folder,
 * swaps in counting neighbours, and saves the process-wide flags, region, preferences, ids and
 * slots, putting them back in its destructor so the tests can run in any order. RecordingPlatform
 * records each platform call name and answers every call with a fixed success map.
 */
#include "device/Device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <thread>

#include "DataFolder.h"
#include "EngineDomains.h"
#include "Database/BusinessLogic/TraceBL.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/AdminUserDao.h"
#include "Database/Dao/EmployeeDao.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/TraceDatabase.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Util/BuildConfig.h"
#include "Util/Clock.h"
#include "Util/DeploymentConfig.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/MethodChannelPelmoPayApi.h"
#include "pelmo/Pelmo.h"

namespace pelmo {
namespace {

using namespace std::chrono_literals;
using std::chrono::local_days;
using testing::answerOf;
using testing::onEngine;

// An empty name opens nothing, a good name fills the slot at schema version 30, and a failing
// upgrade leaves the earlier database in place.
TEST(DeviceTest, DatabasesOpenIntoTheirSlotsAndAFailedOpenKeepsTheSlot) {
  testing::TempDatabaseFolder folder;
  // set(nullptr) empties the slot, and get() on an empty slot throws DatabaseNotOpen.
  posDatabaseSlot.set(nullptr);
  EXPECT_THROW(posDatabaseSlot.get(), DatabaseNotOpen);
  EXPECT_EQ(Device::initPosDatabase(""), "");
  EXPECT_FALSE(posDatabaseSlot.hasValue());

  auto path = Device::initPosDatabase("pandro-S1.db");
  // The file is made in the folder TempDatabaseFolder set up for the opener.
  EXPECT_EQ(path, (folder.path() / "pandro-S1.db").string());
  PosDatabase* first = &posDatabaseSlot.get();
  EXPECT_EQ(first->database().userVersion(), 30);

  {
    // The scope closes this connection before initPosDatabase opens the same file.
    sqlite::Connection broken((folder.path() / "pandro-S2.db").string());
    broken.setUserVersion(27);  // no tables: the first upgrade step fails
  }
  EXPECT_THROW(Device::initPosDatabase("pandro-S2.db"), sqlite::SqliteError);
  // Same address: the failed build never reached set(), and the S1 database is still current.
  EXPECT_EQ(&posDatabaseSlot.get(), first);
  posDatabaseSlot.set(nullptr);
}

// A platform that records its calls and answers each with a fixed map.
class RecordingPlatform : public PelmoPayApiPlatform {
 public:
  std::vector<std::string> calls;
  // A success answer whose content carries the codePath that getDevicePath picks out.
  Json answer = Json{{"common", {{"resCode", 200}, {"resMessage", "success"}}},
                     {"content", {{"codePath", "/opt/kiosk/kiosk"}}}};
  asio::awaitable<Json> invokeMethod(std::string name, Json) override {
    calls.push_back(name);
    co_return answer;
  }
};

// The device domain on a data folder of its own, with the process-wide preferences, flags,
// ids, slots and neighbours put back afterwards.
class DeviceStartTest : public ::testing::Test {
 protected:
  // All set-up runs through onEngine, the thread the device code runs on.
  DeviceStartTest() {
    onEngine([this] {
      previousFolder_ = DataFolder::path();
      DataFolder::set(folder_.path() / "data");
      testing::SettingsWorld::prefs();
      // Saves the whole neighbour set so the destructor can put back what the counting hooks
      // replace.
      saved_ = Device::neighbours();
      // The counters let the tests see how often each neighbour ran.
      Device::neighbours().startBackgroundService = [this] { ++backgroundStarts_; };
      Device::neighbours().initCulture = [this]() -> asio::awaitable<void> {
        ++cultureRuns_;
        co_return;
      };
      Device::neighbours().initGrpc = [this]() -> asio::awaitable<void> {
        ++grpcRuns_;
        co_return;
      };
      Device::neighbours().keepInterruptedPayment = [this] { ++keeperRuns_; };
      // The flags, region and slots a start writes are saved or emptied here and restored in the
      // destructor.
      flags_ = {BuildConfig::DEBUG, BuildConfig::IS_KIOSK, BuildConfig::IS_ZUVRA};
      region_ = serverRegion;
      posDatabaseSlot.set(nullptr);
      traceDatabaseSlot.set(nullptr);
    });
  }
  // Puts back every process-wide value a start may write, so later tests start from empty
  // preferences, closed databases and the trace switch off.
  ~DeviceStartTest() override {
    onEngine([this] {
      auto& prefs = MyPrefs::instance();
      prefs.setStoreId("");
      prefs.setStoreTerminalId("");
      prefs.setLoginId("");
      prefs.setEmployeeId("");
      prefs.setNetworkCheckTime("");
      prefs.setIsPaused(false);
      prefs.setPauseEndTime(std::nullopt);
      if (TraceBL::instance().use()) TraceBL::instance().use(false);
      Device::neighbours() = saved_;
      std::tie(BuildConfig::DEBUG, BuildConfig::IS_KIOSK, BuildConfig::IS_ZUVRA) = flags_;
      serverRegion = region_;
      posDatabaseSlot.set(nullptr);
      traceDatabaseSlot.set(nullptr);
      currentStoreId.clear();
      currentStoreTerminalId.clear();
      currentEmployeeId.reset();
      TLog::enable(false);
      DataFolder::set(previousFolder_);
    });
  }

  // Sends a command through the engine's dispatcher and returns its answer map; a null params
  // reaches initDevice as no flags.
  Json invoke(const std::string& command, Json params = nullptr) {
    return answerOf([&] { return Pelmo::invoke(command, params); });
  }

  testing::TempDatabaseFolder folder_;
  // Registers the shared Device under "device" for the fixture's lifetime, so commands named
  // device.* reach Device::invoke.
  testing::ScopedDomain domain_{"device", Device::instance()};
  std::filesystem::path previousFolder_;
  Device::Neighbours saved_;
  std::tuple<bool, bool, bool> flags_;
  std::string region_;
  int backgroundStarts_ = 0;
  int cultureRuns_ = 0;
  int grpcRuns_ = 0;
  int keeperRuns_ = 0;
};

TEST_F(DeviceStartTest, StartFlagsAreTakenInOrderAndTheRegionDecidesTheBrand) {
  struct Case {
    Json params;
    bool brandBefore;
    bool brandAfter;
  };
  // Each case presets IS_ZUVRA and gives the brand expected after the start. DEV_ZUVRA beats
  // IS_ZUVRA false, ALL keeps either preset, IS_ZUVRA true with KZ turns the brand on, and an
  // empty map changes nothing.
  const Case cases[] = {
      {Json{{"IS_ZUVRA", false}, {"SERVER_REGION", "DEV_ZUVRA"}}, false, true},
      {Json{{"SERVER_REGION", "ZUVRA"}}, false, true},
      {Json{{"SERVER_REGION", "ALL"}}, true, true},
      {Json{{"SERVER_REGION", "ALL"}}, false, false},
      {Json{{"IS_ZUVRA", true}, {"SERVER_REGION", "KZ"}}, false, true},
      {Json::object(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    BuildConfig::IS_ZUVRA = c.brandBefore;
    EXPECT_EQ(Pelmo::resCode(invoke("device.initDevice", c.params)), 200);
    EXPECT_EQ(BuildConfig::IS_ZUVRA, c.brandAfter);
  }
  // The region stays as the last case that named one left it: KZ, since the empty map does not
  // touch it.
  EXPECT_EQ(serverRegion, "KZ");

  // A flag of the wrong kind fails the start-up; the flags before it stay taken.
  BuildConfig::DEBUG = false;
  BuildConfig::IS_KIOSK = true;
  // DEBUG and SERVER_REGION are taken before IS_KIOSK, so both are written before "no" fails the
  // start, and IS_KIOSK keeps its preset true.
  Json failed = invoke("device.initDevice",
                       Json{{"DEBUG", true}, {"SERVER_REGION", "ALL"}, {"IS_KIOSK", "no"}});
  EXPECT_EQ(Pelmo::resCode(failed), 500);
  EXPECT_EQ(Pelmo::resMessage(failed), "IS_KIOSK must be a flag");
  EXPECT_TRUE(BuildConfig::DEBUG);
  EXPECT_EQ(serverRegion, "ALL");
  EXPECT_TRUE(BuildConfig::IS_KIOSK);
}

// The data folder holds PIN digests, preferences and documents: after a start it and its
// subfolders are owner-only, whether the start made them (under the usual umask) or found
// them open to others, as older versions left them; each narrowing leaves one warning.
TEST_F(DeviceStartTest, DataFoldersAreOwnerOnlyAfterAStart) {
  namespace fs = std::filesystem;
  const fs::path data = folder_.path() / "data";
  // prefs and databases exist beforehand; documents is left for the start to make.
  for (const char* made : {"prefs", "databases"}) fs::create_directories(data / made);
  for (const fs::path& folder : {data, data / "prefs", data / "databases"})
    fs::permissions(folder, fs::perms(0755), fs::perm_options::replace);
  // Under umask 022, documents is made by the start itself; it must still end owner-only, and it
  // adds no warning of its own (three in all).
  const mode_t umaskBefore = ::umask(022);
  std::vector<std::string> lines;
  auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  const int firstStart = Pelmo::resCode(invoke("device.initDevice"));
  const std::size_t firstLines = lines.size();
  // The second start finds everything private already and must log no narrowing.
  const int secondStart = Pelmo::resCode(invoke("device.initDevice"));
  Log::setSink(previous);
  ::umask(umaskBefore);

  ASSERT_EQ(firstStart, 200);
  ASSERT_EQ(secondStart, 200);
  for (const fs::path& folder :
       {data, data / "prefs", data / "databases", data / "documents"}) {
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
  const auto warnings = [&](std::size_t from, std::size_t to) {
    std::vector<std::string> found;
    for (std::size_t i = from; i < to; ++i)
      if (lines[i].starts_with("W:") && lines[i].find("narrowed to its owner") != std::string::npos)
        found.push_back(lines[i]);
    return found;
  };
  const auto first = warnings(0, firstLines);
  ASSERT_EQ(first.size(), 3u);
  // The order follows dataSubfolder: the root is narrowed before its first subfolder, and prefs is
  // asked for before databases.
  EXPECT_NE(first[0].find(data.string() + " was open to other users"), std::string::npos);
  EXPECT_NE(first[1].find((data / "prefs").string()), std::string::npos);
  EXPECT_NE(first[2].find((data / "databases").string()), std::string::npos);
  EXPECT_TRUE(warnings(firstLines, lines.size()).empty());
}

// The deployment file holds the default admin PIN: a start narrows one an installer left
// open to others to its owner, with one warning, and leaves alone one that is already
// private or missing.
TEST_F(DeviceStartTest, TheDeploymentFileIsOwnerOnlyAfterAStart) {
  namespace fs = std::filesystem;
  const fs::path file = folder_.path() / "data" / "deployment.json";
  struct Case {
    std::optional<unsigned> before;  // none: no file
    std::optional<unsigned> after;
    bool warned;
  };
  // Any group or other bit leads to 0600 and one warning, so even 0755 loses its execute bits.
  // 0600 and 0400 are left as they are, and a missing file stays missing.
  const Case cases[] = {
      {0644, 0600, true}, {0660, 0600, true}, {0755, 0600, true}, {0604, 0600, true},
      {0600, 0600, false}, {0400, 0400, false}, {std::nullopt, std::nullopt, false},
  };
  const auto modeOf = [&]() -> std::optional<unsigned> {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    // Keeps the set-id and sticky bits as well, so a narrowing that left one of them would show.
    return st.st_mode & 07777;
  };
  for (const Case& c : cases) {
    const std::string what = c.before ? std::to_string(*c.before) : "no file";
    fs::create_directories(file.parent_path());
    // Each case starts with no file, whatever the previous case left.
    fs::remove(file);
    if (c.before) {
      std::ofstream(file) << R"({"adminPin": "4821"})";
      fs::permissions(file, fs::perms(*c.before), fs::perm_options::replace);
    }
    std::vector<std::string> lines;
    auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
    // Both starts must succeed whatever the file's mode, and only the first may mention the file.
    const int firstStart = Pelmo::resCode(invoke("device.initDevice"));
    const std::size_t firstLines = lines.size();
    const int secondStart = Pelmo::resCode(invoke("device.initDevice"));
    Log::setSink(previous);

    EXPECT_EQ(firstStart, 200) << what;
    EXPECT_EQ(secondStart, 200) << what;
    EXPECT_EQ(modeOf(), c.after) << what;
    std::vector<std::string> first, second;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find("deployment.json") != std::string::npos)
        (i < firstLines ? first : second).push_back(lines[i]);
    if (c.warned) {
      ASSERT_EQ(first.size(), 1u) << what;
      EXPECT_TRUE(first[0].starts_with("W:")) << first[0];
      EXPECT_NE(first[0].find(file.string() +
                              " was open to other users: narrowed to its owner (0600)"),
                std::string::npos)
          << first[0];
    } else {
      EXPECT_TRUE(first.empty()) << what << ": " << first.front();
    }
    EXPECT_TRUE(second.empty()) << what << ": " << second.front();
  }
  onEngine([] { DeploymentConfig::reset(); });  // whatever a start read from these files
}

// A deployment file that is a symbolic link is not followed: the file it points to (anyone's,
// anywhere) keeps its mode, and the start says so and goes on.
TEST_F(DeviceStartTest, ADeploymentFileThatIsALinkIsReportedAndLeftAlone) {
  namespace fs = std::filesystem;
  const fs::path target = folder_.path() / "shared" / "deployment.json";
  const fs::path link = folder_.path() / "data" / "deployment.json";
  fs::create_directories(target.parent_path());
  fs::create_directories(link.parent_path());
  std::ofstream(target) << R"({"adminPin": "4821"})";
  fs::permissions(target, fs::perms(0644), fs::perm_options::replace);
  // The link sits in the data folder and its target outside it, with a mode open to others.
  fs::create_symlink(target, link);

  std::vector<std::string> lines;
  auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  const int start = Pelmo::resCode(invoke("device.initDevice"));
  Log::setSink(previous);

  EXPECT_EQ(start, 200);
  // The target keeps 0644, which shows the narrowing did not follow the link.
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
  EXPECT_TRUE(fs::is_symlink(link));
  std::vector<std::string> reported;
  for (const std::string& line : lines)
    if (line.find("deployment.json") != std::string::npos) reported.push_back(line);
  // Exactly one line names deployment.json: the not-regular warning, with no narrowing line.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_TRUE(reported[0].starts_with("W:")) << reported[0];
  EXPECT_NE(reported[0].find(link.string() + " is a symbolic link or not a regular file"),
            std::string::npos)
      << reported[0];
  onEngine([] { DeploymentConfig::reset(); });
}

TEST_F(DeviceStartTest, WithoutAStoreIdNothingIsOpenedButTheStartSucceeds) {
  // A terminal id without a store id, so no POS database path results.
  onEngine([] { MyPrefs::instance().setStoreTerminalId("TRM9"); });
  Json answer = invoke("device.initDevice", Json{{"IS_ZUVRA", true}, {"SERVER_REGION", "ALL"}});
  ASSERT_EQ(Pelmo::resCode(answer), 200) << answer.dump();
  Json content = Pelmo::result(answer);
  // posDbPath is present as "" while TLog and TLogPing are absent, because withoutNone drops nulls
  // only.
  EXPECT_EQ(content["posDbPath"], "");
  EXPECT_EQ(content["traceDbPath"], (folder_.path() / "data" / "databases" / "trace.db").string());
  EXPECT_EQ(content["storeTerminalId"], "TRM9");
  EXPECT_EQ(content["storeId"], "");
  EXPECT_FALSE(content.contains("TLog"));
  EXPECT_FALSE(content.contains("TLogPing"));
  EXPECT_EQ(content["external"], (folder_.path() / "data" / "documents").string());
  EXPECT_EQ(content["backgroundService"], "started");
  EXPECT_FALSE(onEngine([] { return posDatabaseSlot.hasValue(); }));
  EXPECT_EQ(cultureRuns_, 0);
  EXPECT_EQ(storageFolder, content["external"]);

  // A store id with a path part is answered with 400, and no file appears outside the database
  // folder.
  onEngine([] { MyPrefs::instance().setStoreId("../other"); });
  Json unfit = invoke("device.initDevice");
  EXPECT_EQ(Pelmo::resCode(unfit), 400);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "other.db"));
}

TEST_F(DeviceStartTest, AStoreStartOpensItsDatabaseAndResolvesIdsOnEveryRun) {
  onEngine([] {
    MyPrefs::instance().setStoreId("S7");
    MyPrefs::instance().setStoreTerminalId("TRM1");
  });
  Json first = invoke("device.initDevice");
  ASSERT_EQ(Pelmo::resCode(first), 200) << first.dump();
  // The file name pandro-S7.db is built from the store id S7.
  EXPECT_EQ(Pelmo::result(first, "posDbPath"),
            (folder_.path() / "data" / "databases" / "pandro-S7.db").string());
  // There is no terminal row yet, so the switch is present but off.
  EXPECT_EQ(Pelmo::result(first, "TLog"), false);
  EXPECT_EQ(cultureRuns_, 1);
  EXPECT_EQ(grpcRuns_, 1);  // the server client is set up as well
  EXPECT_EQ(keeperRuns_, 1);  // what a crash left of a card payment is kept on every start
  const int startsAfterFirstRun = backgroundStarts_;
  // backgroundStarted is a process static, so a start in an earlier test leaves this at 0.
  EXPECT_LE(startsAfterFirstRun, 1);  // 0 when an earlier test of this process started it

  // The terminal's switches, an admin login with an employee.
  onEngine([] {
    auto& db = posDatabaseSlot.get();
    entity::StoreTerminal terminal;
    terminal.storeTerminalId = "TRM1";
    // TLOG is found, while PINGLESS does not count as PING, as the switches after the rerun show.
    terminal.data1 = "X=1;TLOG;PINGLESS";
    db.storeTerminalDao().insertOne(terminal);
    entity::AdminUser admin;
    admin.adminUserId = "ADM1";
    admin.loginId = "boss";
    admin.stateCode = "00";
    db.adminUserDao().insertOne(admin);
    // The login's own employee wins over the first employee of the store.
    for (auto [id, user, state] :
         {std::tuple{"E-OTHER", "ADM2", "00"}, std::tuple{"E-GONE", "ADM1", "99"},
          std::tuple{"E-1", "ADM1", "00"}}) {
      entity::Employee employee;
      employee.employeeId = id;
      employee.adminUserId = user;
      employee.stateCode = state;
      db.employeeDao().insertOne(employee);
    }
    MyPrefs::instance().setLoginId("boss");
  });
  // The address of the first database, kept to show that the rerun replaced it.
  auto* opened = onEngine([] { return &posDatabaseSlot.get(); });
  Json second = invoke("device.initDevice");
  ASSERT_EQ(Pelmo::resCode(second), 200) << second.dump();
  Json content = Pelmo::result(second);
  EXPECT_EQ(content["storeId"], "S7");
  EXPECT_EQ(content["storeTerminalId"], "TRM1");
  EXPECT_EQ(content["employeeId"], "E-1");
  EXPECT_EQ(content["TLog"], true);
  EXPECT_EQ(content["TLogPing"], false);
  EXPECT_NE(onEngine([] { return &posDatabaseSlot.get(); }), opened);  // reopened, replaced
  EXPECT_EQ(onEngine([] { return MyPrefs::instance().employeeId(); }), "E-1");
  EXPECT_EQ(onEngine([] { return currentEmployeeId; }), "E-1");
  EXPECT_TRUE(TLog::enabled());
  EXPECT_EQ(backgroundStarts_, startsAfterFirstRun);  // a rerun starts no second service
  // Each start of a test run with a POS database repeats the culture set-up, and the keeper runs
  // on every start.
  EXPECT_EQ(cultureRuns_, 2);
  EXPECT_EQ(keeperRuns_, 2);
}

TEST_F(DeviceStartTest, TraceLinesFollowTheTerminalSwitchAndTheCallLogAlwaysGoesIn) {
  onEngine([] { MyPrefs::instance().setStoreTerminalId("TRM1"); });
  ASSERT_EQ(Pelmo::resCode(invoke("device.initDevice")), 200);
  // With the switch off, d is dropped and dd still goes in; with the switch on, w goes in. The
  // stored dd line arrives with its password value masked.
  auto lines = onEngine([] {
    auto& trace = TraceBL::instance();
    trace.use(true);
    TLog::enable(false);
    TLog::d("Order", "quiet");
    TLog::dd("order.save", " >> {\"password\":\"hunter2\"}");
    TLog::enable(true);
    TLog::w("Order", "loud");
    std::vector<std::string> logs;
    for (const auto& row : trace.buffer()) logs.push_back(row.log.value_or(""));
    return logs;
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"[DEBUG][order.save] >> {\"password\":\"********\"}",
                                             "[WARN][Order]loud"}));
}

TEST_F(DeviceStartTest, PauseIsReportedUntilTwoMinutesPastItsEnd) {
  // A fixed noon that TestClock and ScopedClock make the current time.
  const LocalDateTime end = local_days{std::chrono::year{2024} / 5 / 1} + 12h;
  TestClock clock(end);
  ScopedClock scoped(clock);
  struct Case {
    std::chrono::seconds fromEnd;
    std::int64_t code;
    Json content;
  };
  // 330 s before the end gives 6 minutes; 30 s past gives 1; 90 s and 119 s past give 0; at 120 s
  // past the minute count turns negative, the answer is 500 and the pause is cleared.
  const Case cases[] = {
      {-330s, 200, Json{{"minutes", 6}}}, {30s, 200, Json{{"minutes", 1}}},
      {90s, 200, Json{{"minutes", 0}}},   {119s, 200, Json{{"minutes", 0}}},
      {120s, 500, Json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fromEnd.count());
    onEngine([&] {
      MyPrefs::instance().setIsPaused(true);
      MyPrefs::instance().setPauseEndTime(end);
    });
    clock.set(end + c.fromEnd);
    Json answer = invoke("device.isPaused");
    EXPECT_EQ(Pelmo::resCode(answer), c.code);
    EXPECT_EQ(Pelmo::result(answer), c.content);
    // The preferences stay paused exactly when the answer is 200.
    EXPECT_EQ(onEngine([] { return MyPrefs::instance().isPaused(); }), c.code == 200);
  }
  // A pause with no end time answers "paused" with an empty content and never expires.
  onEngine([] { MyPrefs::instance().setIsPaused(true); });
  onEngine([] { MyPrefs::instance().setPauseEndTime(std::nullopt); });
  Json open = invoke("device.isPaused");
  EXPECT_EQ(Pelmo::resMessage(open), "paused");
  EXPECT_EQ(Pelmo::result(open), Json::object());
  onEngine([] { MyPrefs::instance().setIsPaused(false); });
  EXPECT_EQ(Pelmo::resMessage(invoke("device.isPaused")), "resumed");
}

TEST_F(DeviceStartTest, AClockSetBackIsCaughtAgainstTheLastCheck) {
  const LocalDateTime noon = local_days{std::chrono::year{2024} / 5 / 1} + 12h;
  TestClock clock(noon);
  ScopedClock scoped(clock);
  auto check = [] { return onEngine([] { return Device::isSystemTimeInvalid(); }); };
  auto saved = [] { return onEngine([] { return MyPrefs::instance().networkCheckTime(); }); };
  // The unset saved time reads as 0, so the first check passes and saves noon.
  EXPECT_FALSE(check());  // a fresh installation has no last check
  EXPECT_EQ(saved(), "20240501120000");
  clock.set(noon - 1s);
  // One second back is caught, and the saved time is not moved.
  EXPECT_TRUE(check());
  EXPECT_EQ(saved(), "20240501120000");
  clock.set(noon + 1h);
  EXPECT_FALSE(check());
  EXPECT_EQ(saved(), "20240501130000");
  // An unreadable saved time reads as 0 and cannot flag a set-back.
  onEngine([] { MyPrefs::instance().setNetworkCheckTime("garbage"); });
  EXPECT_FALSE(check());
}

TEST_F(DeviceStartTest, IdentityAnswersComeFromTheTerminalThePlatformOrTheMachine) {
  struct Case {
    std::optional<std::string> terminalValue;
    std::function<std::string()> machine;
    std::string expected;
  };
  // The terminal's value wins. An empty value falls through to the trimmed machine id, and no
  // value together with a throwing machine id gives "".
  const Case cases[] = {
      {"DEV-42", [] { return "M-1"; }, "DEV-42"},
      {"", [] { return "  M-1 \n"; }, "M-1"},
      {std::nullopt, []() -> std::string { throw std::runtime_error("no service"); }, ""},
  };
  testing::SettingsWorld world;
  for (const Case& c : cases) {
    onEngine([&] {
      entity::StoreTerminal terminal;
      terminal.storeTerminalId = "TRM1";
      terminal.deviceUniqueValue = c.terminalValue;
      world.db().storeTerminalDao().insertOne(terminal);
      currentStoreTerminalId = "TRM1";
      Device::neighbours().machineId = c.machine;
    });
    EXPECT_EQ(Pelmo::result(invoke("device.getDeviceId"), "deviceId"), c.expected);
  }

  auto platform = std::make_shared<RecordingPlatform>();
  onEngine([&] { PelmoPayApiPlatform::setInstance(platform); });
  Json path = invoke("device.getDevicePath");
  // Still a test run, so no platform call is made and codePath stays null.
  EXPECT_TRUE(Pelmo::result(path, "codePath").is_null());  // a test run asks no platform
  EXPECT_EQ(Pelmo::result(path, "external"), (folder_.path() / "data" / "documents").string());
  // Outside a test run getDevicePath asks the platform. The brand then makes isK9 answer without a
  // call, leaving only device.getPath recorded.
  Pelmo::overrideTestRun(false);
  EXPECT_EQ(Pelmo::result(invoke("device.getDevicePath"), "codePath"), "/opt/kiosk/kiosk");
  BuildConfig::IS_ZUVRA = true;
  Json kiosk = invoke("device.isK9");
  EXPECT_EQ(Pelmo::resMessage(kiosk), "Is kiosk");
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"device.getPath"}));
  BuildConfig::IS_ZUVRA = false;
  // Without the brand, isK9 passes on the platform's fixed success answer.
  EXPECT_EQ(Pelmo::resCode(invoke("device.isK9")), 200);  // whatever the platform says
  EXPECT_EQ(platform->calls.back(), "device.isK9");
  Pelmo::overrideTestRun(std::nullopt);
  onEngine([] { PelmoPayApiPlatform::setInstance(std::make_shared<MethodChannelPelmoPayApi>()); });
}

TEST_F(DeviceStartTest, PayAppSwitchSendsItsIntentAndPrintingWaitsForThePrintService) {
  std::vector<std::pair<std::string, Json>> intents;
  onEngine([&] {
    Device::neighbours().sendIntent = [&](std::string api, Json content) -> asio::awaitable<Json> {
      intents.emplace_back(std::move(api), std::move(content));
      co_return Json::object();
    };
  });
  EXPECT_EQ(Pelmo::resCode(invoke("device.switchToPayApp")), 200);
  ASSERT_EQ(intents.size(), 1u);
  EXPECT_EQ(intents[0].first, "ext.bringFront");
  EXPECT_EQ(intents[0].second, Json::object());
  // reboot is neither a device command nor a print one, so it gets 501.
  Json reboot = invoke("device.reboot");
  EXPECT_EQ(Pelmo::resCode(reboot), 501);
  EXPECT_EQ(Pelmo::resMessage(reboot), "Not implemented");
  // The print commands are the print service's; without their parameters they refuse.
  const std::pair<const char*, const char*> printing[] = {
      {"device.printBill", "orderId is missing"},
      {"device.printReceipt", "Missing receiptNo"},
      {"device.printPaymentReceipt", "Missing receiptNo"}};
  for (const auto& [method, message] : printing) {
    Json answer = invoke(method);
    EXPECT_EQ(Pelmo::resCode(answer), 400) << method;
    EXPECT_EQ(Pelmo::resMessage(answer), message) << method;
  }
}

TEST_F(DeviceStartTest, TheInstalledIntentSenderBringsThePayAppForward) {
  // installEngineDomains replaces the intent sender. With the kiosk brand outside a test run, the
  // intent ends up as the platform call ext.beginTransaction.
  onEngine([] { installEngineDomains(); });
  auto platform = std::make_shared<RecordingPlatform>();
  onEngine([&] { PelmoPayApiPlatform::setInstance(platform); });
  Pelmo::overrideTestRun(false);
  BuildConfig::IS_ZUVRA = true;  // the kiosk: intents go through the engine's platform
  EXPECT_EQ(Pelmo::resCode(invoke("device.switchToPayApp")), 200);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  auto calls = [&] { return onEngine([&] { return platform->calls; }); };
  // The intent reaches the platform after the command has answered, so the test polls for up to 30
  // s.
  while (calls().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(calls(), (std::vector<std::string>{"ext.beginTransaction"}));
  Pelmo::overrideTestRun(std::nullopt);
  onEngine([] { PelmoPayApiPlatform::setInstance(std::make_shared<MethodChannelPelmoPayApi>()); });
}

}  // namespace
}  // namespace pelmo
