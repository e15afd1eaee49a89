/*
 * Implements the device domain. invoke dispatches command names to the start-up, identity, pause
 * and pay-app methods, offers any other name to the print service, and answers 501 when neither
 * takes it. initDevice runs start-up in a fixed order: start flags, owner-only data folders and
 * deployment file, preferences, the database folder, the trace sink, the POS and trace databases,
 * ids and trace switches, the interrupted-payment keeper, the documents folder, the background
 * service, and then either the test-run set-ups or the platform events. The steps share
 * process-wide values: the BuildConfig flags, serverRegion, the current store, terminal and
 * employee ids, and the database slots. Neighbours holds replaceable hooks that the code reaches
 * instead of calling other modules.
 */
#include "device/Device.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "DataFolder.h"
#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/EmployeeBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/TraceBL.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/PosMigrations.h"
#include "Database/Sqlite/DatabaseOpener.h"
#include "Database/TraceDatabase.h"
#include "Util/BuildConfig.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/DeploymentConfig.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/PrivateFiles.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"
#include "device/serviceprint/DevicePrint.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"
#include "sync/BackgroundService.h"

namespace pelmo {

namespace {

// The tag of every console line this file writes.
constexpr std::string_view kTag = "Device";

// The data folder and its subfolders hold databases with PIN digests, preferences and
// documents: owner-only, whatever the umask or an older version left.
void keepPrivate(const std::filesystem::path& folder) {
  // A true result is reported as a narrowing. When nothing had to change, nothing is logged, so a
  // second start stays quiet.
  if (PrivateFiles::keepFolderPrivate(folder))
    Log::w(kTag, folder.string() + " was open to other users: narrowed to its owner (0700)");
}

// The deployment file holds the default admin PIN; an installer's umask may have left it
// readable by everyone. One the engine may not change (another owner's) is no reason to
// refuse the start: it is reported and read as it is. Only a regular file of the data folder
// is narrowed: a symbolic link there may point at anything on the machine.
void keepDeploymentPrivate(const std::filesystem::path& root) {
  const std::filesystem::path file = root / DeploymentConfig::kFileName;
  try {
    switch (PrivateFiles::keepFilePrivate(file)) {
      case PrivateFiles::FileState::kNarrowed:
        Log::w(kTag, file.string() + " was open to other users: narrowed to its owner (0600)");
        break;
      case PrivateFiles::FileState::kNotRegular:
        Log::w(kTag, file.string() +
                         " is a symbolic link or not a regular file: its mode is left as it is");
        break;
      case PrivateFiles::FileState::kMissing:
      case PrivateFiles::FileState::kPrivate:
        break;
    }
  } catch (const std::system_error& error) {
    // A file whose mode the engine cannot change throws system_error; it is only warned about, and
    // the start goes on.
    Log::w(kTag, file.string() + " is open to other users and cannot be narrowed: " +
                     error.code().message());
  }
}

// Fails before touching the disk when no data folder is set. Otherwise it narrows the root and
// then the subfolder on every call, so a folder opened up between starts is narrowed again.
std::filesystem::path dataSubfolder(const char* name) {
  const auto& root = DataFolder::path();
  if (root.empty()) throw std::logic_error("The data folder is not set");
  keepPrivate(root);
  auto folder = root / name;
  keepPrivate(folder);
  return folder;
}

// A present start flag replaces the process-wide value; a value of the wrong kind fails the
// start-up, and the flags taken before it stay taken.
const Json* startFlag(const Json& params, const char* key, bool isFlag) {
  // Parameters that are not an object, such as the null of a command sent without any, count as no
  // flags at all.
  if (!params.is_object()) return nullptr;
  auto found = params.find(key);
  // An explicit null is treated like an absent key and leaves the process-wide value alone.
  if (found == params.end() || found->is_null()) return nullptr;
  // isFlag picks the JSON kind expected: boolean for flags, string for texts. For example,
  // IS_KIOSK set to "no" throws "IS_KIOSK must be a flag".
  if (isFlag ? !found->is_boolean() : !found->is_string()) {
    throw std::invalid_argument(std::string(key) +
                                (isFlag ? " must be a flag" : " must be a text"));
  }
  return &*found;
}

void takeFlag(const Json& params, const char* key, bool& into) {
  if (const Json* value = startFlag(params, key, true)) into = value->get<bool>();
}

void takeText(const Json& params, const char* key, std::string& into) {
  if (const Json* value = startFlag(params, key, false)) into = value->get<std::string>();
}

// Flags are written one by one into process-wide values, so a bad value throws after earlier ones
// have been written. SERVER_REGION is taken before the brand is decided, and the region as it then
// stands settles IS_ZUVRA.
void takeStartFlags(const Json& params) {
  takeFlag(params, "DEBUG", BuildConfig::DEBUG);
  takeFlag(params, "IS_TABLET", BuildConfig::isTablet);
  if (const Json* keyword = startFlag(params, "APP_DISTINCT_KEYWORD", false)) {
    BuildConfig::setAppDistinctKeyword(keyword->get<std::string>());
  }
  takeText(params, "APP_PKG_DISTINCT_KEYWORD", BuildConfig::APP_PKG_DISTINCT_KEYWORD);
  takeText(params, "SERVER_REGION", serverRegion);
  takeFlag(params, "IS_KIOSK", BuildConfig::IS_KIOSK);
  takeText(params, "CLIENT_TYPE", BuildConfig::CLIENT_TYPE);
  // A ZUVRA or DEV_ZUVRA region forces the brand on even against IS_ZUVRA false. Any other region
  // takes IS_ZUVRA from the parameters, or keeps the previous value when the key is absent.
  if (serverRegion == "ZUVRA" || serverRegion == "DEV_ZUVRA") {
    BuildConfig::IS_ZUVRA = true;
  } else {
    takeFlag(params, "IS_ZUVRA", BuildConfig::IS_ZUVRA);
  }
}

// Three lookups are tried in turn for the current employee: the first employee of the login id,
// then the first entry getCashierInList gives for the terminal, then the first of getEmpList. When
// all three come up empty, currentEmployeeId keeps its previous value.
void resolveEmployeeId(const std::string& terminalId) {
  auto& operation = OperationBL::instance();
  auto& employees = EmployeeBL::instance();
  auto ofLogin = employees.getEmpListByLoginId(operation.getLoginId());
  // Only the login's employee is also stored on OperationBL. An entry without an employee id falls
  // through to the cashier lookup.
  if (!ofLogin.empty() && ofLogin.front().employeeId) {
    operation.setEmployeeId(*ofLogin.front().employeeId);
    currentEmployeeId = operation.getEmployeeId();
  } else if (auto open = CashierBL::instance().getCashierInList(terminalId); !open.empty()) {
    currentEmployeeId = open.front().employeeId;
  } else if (auto anyone = employees.getEmpList(); !anyone.empty()) {
    currentEmployeeId = anyone.front().employeeId;
  }
}

// Parses the whole text as a base-10 integer, such as 20240501120000. Any parse error or trailing
// character gives 0, so an empty or unreadable saved time reads as 0.
std::int64_t timeNumber(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The platform call goes out now; nobody waits for its answer.
void tellPlatform(const std::string& name, Json params) {
  Pelmo::platformInvoke(name, params);
}

std::string readMachineId() {
  // Tries the two files in order and returns the first line of the first one that opens and has a
  // line. An empty result means neither did, or that line was empty.
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    if (in && std::getline(in, id)) return id;
  }
  return {};
}

// Strips leading and trailing whitespace; empty or all-whitespace text gives "". Example: "  M-1
// \n" becomes "M-1".
std::string trimmed(std::string text) {
  const char* space = " \t\r\n\f\v";
  auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Builds the error that the default neighbours throw; the caller does the throwing.
std::logic_error notInstalled(const std::string& what) {
  return std::logic_error("The " + what + " is not installed");
}

// Drops entries whose value is null, so an absent employee or switch is left out of the answer
// rather than sent as null. erase returns the next iterator, which keeps the loop valid.
Json withoutNone(Json map) {
  for (auto entry = map.begin(); entry != map.end();) {
    entry = entry->is_null() ? map.erase(entry) : std::next(entry);
  }
  return map;
}

}  // namespace

// The neighbours are allocated once and never deleted, so they stay usable during static
// destruction at exit. Each member can be replaced on its own.
Device::Neighbours& Device::neighbours() {
  // The culture and server-client set-up belong to the sync domain and the intent sender to
  // the payment code; installing the engine's domains puts them in. Until then a call fails
  // with an error instead of answering success for work it did not do.
  static auto* neighbours = new Neighbours{
      .startBackgroundService = [] { BackgroundService::instance().start(); },
      .initCulture = []() -> asio::awaitable<void> { throw notInstalled("culture set-up"); },
      .initGrpc = []() -> asio::awaitable<void> { throw notInstalled("server-client set-up"); },
      .sendIntent = [](std::string, Json) -> asio::awaitable<Json> {
        throw notInstalled("payment-intent sender");
      },
      .machineId = readMachineId,
      .keepInterruptedPayment =
          [] { Log::w(kTag, "The keeper of interrupted payments is not installed"); },
  };
  return *neighbours;
}

std::shared_ptr<Device> Device::instance() {
  // One shared Device for the process, also heap-held and never destroyed.
  static auto* device = new std::shared_ptr<Device>(std::make_shared<Device>());
  return *device;
}

Domain::Answer Device::invoke(const std::string& method, const Json& params) {
  if (method == "initDevice") return initDevice(params);
  if (method == "getDeviceId") return getDeviceId();
  if (method == "getDevicePath") return getDevicePath();
  if (method == "isK9") return isK9();
  if (method == "isPaused") return isPaused();
  if (method == "switchToPayApp") return switchToPayApp();
  // The print service gives an empty optional for a name it does not handle, which falls through
  // to 501.
  if (auto printing = serviceprint::DevicePrint::invoke(method, params)) return std::move(*printing);
  throw ApiException(501, "Not implemented");
}

asio::awaitable<Json> Device::initDevice(Json params) {
  // Flags come first, so a flag of the wrong kind fails the start before any folder or database is
  // touched.
  takeStartFlags(params);
  Json answer = Json::object();

  // The preferences folder is prepared before OperationBL loads from it, and the database folder
  // is set before either database is built.
  const std::filesystem::path prefs = dataSubfolder("prefs");
  keepDeploymentPrivate(DataFolder::path());
  OperationBL::instance().init(prefs);
  sqlite::DatabaseOpener::setDatabasesFolder(dataSubfolder("databases"));
  // The static guard installs the sink on the first start only; later starts leave whatever sink
  // is current.
  static bool traceSinkInstalled = false;
  if (!traceSinkInstalled) {
    traceSinkInstalled = true;
    TLog::setTraceSink([](std::string_view level, std::string_view tag, std::string_view message) {
      TraceBL::instance().log(level, tag, message);
    });
  }

  // initDatabase runs before initPosInfo, which reads the terminal switches and employees from the
  // open POS database.
  answer.update(initDatabase());
  answer.update(initPosInfo());
  // Before anything can start a payment that would replace a crash's marker.
  neighbours().keepInterruptedPayment();
  storageFolder = documentsFolder();
  answer["external"] = storageFolder;

  // Every later start in the process still answers "started" without calling the service again.
  static bool backgroundStarted = false;
  if (!backgroundStarted) {
    backgroundStarted = true;
    neighbours().startBackgroundService();
  }
  answer["backgroundService"] = "started";

  // In a test run, the culture and server-client set-ups run only when a POS database is open.
  // Outside a test run they are not run here, and the platform events are set up instead.
  if (Pelmo::isTestRun()) {
    if (posDatabaseSlot.hasValue()) {
      auto culture = neighbours().initCulture();
      co_await std::move(culture);
      auto grpc = neighbours().initGrpc();
      co_await std::move(grpc);
    }
  } else {
    Pelmo::initPlatformEvents();
  }
  co_return bizResponse(200, "success", std::move(answer));
}

Json Device::initDatabase() {
  Json paths = Json::object();
  paths["posDbPath"] = initPosDatabase();
  paths["traceDbPath"] = initTraceDatabase();
  return paths;
}

std::string Device::initPosDatabase() {
  std::string path = initPosDatabase(OperationBL::instance().getPosDbPath());
  // The POS path reaches the platform only when a database was opened; the trace path is always
  // sent.
  if (!path.empty()) tellPlatform("ext.init", Json{{"posDbPath", path}});
  return path;
}

std::string Device::initPosDatabase(const std::string& posDbFileName) {
  // An empty name opens nothing and leaves the slot as it was.
  if (posDbFileName.empty()) return {};
  auto builder = PosDatabaseFactory::databaseBuilder(posDbFileName);
  builder.addMigrations(PosMigrations::all());
  // build() throws on a failed open or upgrade before set() is reached, so the slot keeps its
  // previous database.
  posDatabaseSlot.set(builder.build());
  return builder.fullPath().string();
}

std::string Device::initTraceDatabase() {
  auto builder = TraceDatabaseFactory::databaseBuilder("trace.db");
  traceDatabaseSlot.set(builder.build());
  std::string path = builder.fullPath().string();
  tellPlatform("ext.init", Json{{"traceDbPath", path}});
  return path;
}

// Reads the store and terminal ids from the preferences and publishes them process-wide. With a
// POS database open, it also fills in a missing store id, sets TLog's switches and picks the
// employee, then reports all of it to the platform and in the answer.
Json Device::initPosInfo() {
  auto& operation = OperationBL::instance();
  std::string storeId = operation.getStoreId();
  std::string terminalId = operation.getStoreTerminalId();
  // The terminal lookups below read the process-wide terminal id.
  currentStoreTerminalId = terminalId;
  Json traceLog;
  Json tracePing;
  // Without a POS database the switches stay null, TLog's switches are left as they were, and the
  // employee is not resolved.
  if (posDatabaseSlot.hasValue()) {
    operation.updateSettings();
    auto& bas = BasBL::instance();
    // A store id missing from the preferences is taken from the store row; it is "" when there is
    // no row or the row has no id.
    if (storeId.empty()) {
      auto store = bas.getStore();
      storeId = store ? store->storeId.value_or("") : "";
    }
    // The terminal's switch list decides which engine log lines reach the trace log.
    bool tlog = bas.getStoreTerminalData1("TLOG").has_value();
    // A switch counts as on when its key is found in the terminal data. A data1 of
    // "X=1;TLOG;PINGLESS" turns TLOG on and leaves PING off.
    bool ping = bas.getStoreTerminalData1("PING").has_value();
    TLog::enable(tlog);
    TLog::pingEnable(ping);
    traceLog = tlog;
    tracePing = ping;
    resolveEmployeeId(terminalId);
  }
  // The store id is published whether or not a POS database is open.
  currentStoreId = storeId;
  TraceBL::instance().setPosInfo(storeId, terminalId);

  // Without an employee this is a null. The platform receives it as null, while withoutNone drops
  // it from the answer.
  Json employee = currentEmployeeId ? Json(*currentEmployeeId) : Json();
  tellPlatform("ext.init", Json{{"storeTerminalId", terminalId},
                                {"storeId", storeId},
                                {"employeeId", employee},
                                {"enableTrace", traceLog},
                                {"enableTracePing", tracePing}});
  return withoutNone(Json{{"storeTerminalId", terminalId},
                          {"storeId", storeId},
                          {"employeeId", employee},
                          {"TLog", traceLog},
                          {"TLogPing", tracePing}});
}

Json Device::getDeviceId() {
  std::string id;
  // The stored device value of the terminal wins. With no terminal id, no database, no row or an
  // empty value, the machine id is used instead.
  if (!currentStoreTerminalId.empty() && posDatabaseSlot.hasValue()) {
    auto terminal = BasBL::instance().getStoreTerminalById(currentStoreTerminalId);
    if (terminal && terminal->deviceUniqueValue) id = *terminal->deviceUniqueValue;
  }
  if (id.empty()) id = getMobileId();
  return bizResponse(200, "success", Json{{"deviceId", id}});
}

std::string Device::getMobileId() {
  std::string id;
  try {
    // machineId may throw; the error is only warned about and the id stays "".
    id = trimmed(neighbours().machineId());
  } catch (const std::exception& error) {
    Log::w(kTag, std::string("No device identifier: ") + error.what());
  }
  Log::d(kTag, "getMobileId id: " + id);
  return id;
}

std::string Device::documentsFolder() {
  return dataSubfolder("documents").string();
}

asio::awaitable<Json> Device::getDevicePath() {
  Json codePath;
  if (!Pelmo::isTestRun()) {
    // A failed call or an unsuccessful answer leaves codePath null and is only warned about, so
    // the command still answers 200.
    try {
      auto reply = Pelmo::platformInvoke("device.getPath");
      Json answer = co_await reply.get();
      if (Pelmo::successful(answer)) codePath = Pelmo::result(answer, "codePath");
    } catch (const std::exception& error) {
      Log::w(kTag, std::string("device.getPath failed: ") + error.what());
    }
  }
  co_return bizResponse(200, "success",
                        Json{{"external", documentsFolder()}, {"codePath", codePath}});
}

bool Device::isSystemTimeInvalid() {
  try {
    auto& operation = OperationBL::instance();
    // Both times are compared as numbers taken from their formatted text. For example,
    // 20240501115959 from a clock set back one second is less than a saved 20240501120000.
    std::string now = CommonUtil::convertDateFormSeconds(pelmo::Clock::current().now());
    std::string saved = operation.getNetworkCheckTime();
    TLog::d(kTag, "TIME, SavedTime = " + saved);
    TLog::d(kTag, "TIME, Now = " + now);
    // The clock went back since the last successful check.
    if (timeNumber(now) < timeNumber(saved)) return true;
    // Only a passing check moves the saved time forward, so a clock set back keeps failing until
    // it passes the saved time again.
    operation.setNetworkCheckTime(now);
    return false;
  } catch (const std::exception& error) {
    TLog::e(kTag, std::string("isSystemTimeInvalid: ") + error.what());
    // Any exception counts as a valid clock, so this never reports a set-back it could not check.
    return false;
  }
}

asio::awaitable<Json> Device::isK9() {
  // The brand answers 500 before the platform is asked.
  if (BuildConfig::IS_ZUVRA) co_return bizResponse(500, "Is kiosk");
  auto reply = Pelmo::platformInvoke("device.isK9");
  Json answer = co_await reply.get();
  // No platform answered (a test run): not the K9 device.
  if (answer.is_null()) co_return bizResponse(500, "Not K9");
  co_return answer;
}

Json Device::isPaused() {
  auto& prefs = MyPrefs::instance();
  if (!prefs.isPaused()) return bizResponse(500, "resumed");
  auto end = prefs.pauseEndTime();
  if (!end) return bizResponse(200, "paused");
  auto left =
      std::chrono::duration_cast<std::chrono::microseconds>(*end - pelmo::Clock::current().now());
  // Whole minutes left, plus one, with integer division truncating toward zero. 330 s before the
  // end gives 5+1=6; 30 s past gives 0+1=1; 90 s and 119 s past give -1+1=0; 120 s past gives
  // -2+1=-1, which ends the pause.
  std::int64_t minutes = left.count() / 60'000'000 + 1;
  if (minutes >= 0) return bizResponse(200, "paused", Json{{"minutes", minutes}});
  // An expired pause is cleared in the preferences, so later calls answer "resumed" without a time
  // check.
  prefs.setIsPaused(false);
  prefs.setPauseEndTime(std::nullopt);
  return bizResponse(500, "resumed");
}

asio::awaitable<Json> Device::switchToPayApp() {
  // With the default neighbour this throws before anything is sent, and the error ends the
  // command.
  auto sent = neighbours().sendIntent("ext.bringFront", Json::object());
  co_await std::move(sent);
  co_return bizResponse(200, "success");
}

}  // namespace pelmo
