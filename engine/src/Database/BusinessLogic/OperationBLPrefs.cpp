// OperationBL: the settings that live in the local preferences rather than in the
// settings rows.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/ServerList.h"
#include "Util/BuildConfig.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
#include "Util/Security.h"
#include "pelmo/ApiException.h"

namespace pelmo {
namespace {

// Log tag for every message this file writes.
constexpr const char* kTag = "OperationBL";

// Writes only the exception's message under the tag, so the value a caller was working on never
// reaches the log from here.
void logFailure(const std::exception& error) {
  Log::e(kTag, std::string("Exception: ") + error.what());
}

// Letters, digits, "-" and "_" only: nothing that could steer a path built from it.
bool isPlainId(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

// Points the preferences at the folder. Every getter and setter below reads or writes through
// _myPrefs.
void OperationBL::init(const std::filesystem::path& folder) {
  _myPrefs.init(folder);
}

// --- Server

OperationBL::Text OperationBL::getAuthServerUrl() {
  // Each of the three URLs is one address of the server-list entry that the stored server index
  // selects. The key chooses which address of that entry is returned.
  return ServerList::selected(_myPrefs, "auth");
}

OperationBL::Text OperationBL::getGRpcApiServerUrl() {
  return ServerList::selected(_myPrefs, "grpc");
}

OperationBL::Text OperationBL::getAspServerUrl() {
  return ServerList::selected(_myPrefs, "asp");
}

// Returns one value per server-list entry for the key, in list order, such as "label", "grpc" or
// "asp". The stored server index is not consulted.
std::vector<OperationBL::Text> OperationBL::getStringArray(std::string_view key) {
  return ServerList::values(key);
}

bool OperationBL::setServerIndex(std::int64_t index) {
  return _myPrefs.setServerIndex(index);
}

// --- Login

std::string OperationBL::getUserType() {
  return _myPrefs.userType();
}
bool OperationBL::setUserType(const std::string& value) {
  return _myPrefs.setUserType(value);
}
std::string OperationBL::getLoginId() {
  return _myPrefs.loginId();
}
bool OperationBL::setLoginId(const std::string& value) {
  return _myPrefs.setLoginId(value);
}
std::string OperationBL::getLoginDomain() {
  return _myPrefs.loginDomain();
}
bool OperationBL::setLoginDomain(const std::string& value) {
  return _myPrefs.setLoginDomain(value);
}

// The password is enciphered under the current login id, so the id must be set before this call. A
// throw from the cipher is logged, returns false and writes nothing. The flag is written only
// after the cipher text was stored, because && skips it otherwise.
bool OperationBL::setLoginPassword(const std::string& password) {
  std::string enciphered;
  try {
    // The login id keys the cipher: an empty or over-long one stores nothing.
    enciphered = Security::encrypt(password, _myPrefs.loginId());
  } catch (const std::exception& error) {
    logFailure(error);
    return false;
  }
  return _myPrefs.setLoginPassword(enciphered) && _myPrefs.setIsSecurityLoginPw(true);
}

std::string OperationBL::getLoginPassword() {
  // An unflagged value is returned exactly as stored. A flagged one is deciphered with the current
  // login id, and any failure is logged and reads as an empty string.
  if (!_myPrefs.isSecurityLoginPw()) return _myPrefs.loginPassword();
  try {
    return Security::decrypt(_myPrefs.loginPassword(), _myPrefs.loginId());
  } catch (const std::exception& error) {
    logFailure(error);
    return "";
  }
}

bool OperationBL::setLoginPasswordNoSecurity() {
  // The flag write happens first and its result is kept, so the && below cannot skip clearing the
  // password. The result is true only if both writes succeeded.
  const bool flag = _myPrefs.setIsSecurityLoginPw(false);
  return _myPrefs.setLoginPassword("") && flag;
}

// --- Ids

std::string OperationBL::getStoreId() {
  return _myPrefs.storeId();
}

bool OperationBL::setStoreId(const std::string& value) {
  // Reinitialising the preferences with an empty folder and true afterwards switches the per-store
  // values to the new store, as the tests show for the terminal id. The result reports only the
  // store id write.
  const bool stored = _myPrefs.setStoreId(value);
  _myPrefs.init({}, true);
  return stored;
}

std::string OperationBL::getStoreTerminalId() {
  return _myPrefs.storeTerminalId();
}
bool OperationBL::setStoreTerminalId(const std::string& value) {
  return _myPrefs.setStoreTerminalId(value);
}
std::string OperationBL::getEmployeeId() {
  return _myPrefs.employeeId();
}
bool OperationBL::setEmployeeId(const std::string& value) {
  return _myPrefs.setEmployeeId(value);
}
bool OperationBL::setEmployeeName(const std::string& value) {
  return _myPrefs.setEmployeeName(value);
}

// --- Device

std::string OperationBL::deviceId() {
  // Returns the first interface, in sorted path order so the choice is stable, whose address file
  // holds a non-zero hardware address. The loopback is skipped and colons are removed:
  // "aa:bb:cc:00:11:22" becomes "aabbcc001122", and "00:00:00:00:00:00" is passed over. The
  // error_code keeps a missing directory from throwing.
  std::error_code error;
  std::vector<std::filesystem::path> interfaces;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error))
    interfaces.push_back(entry.path());
  std::sort(interfaces.begin(), interfaces.end());
  for (const auto& path : interfaces) {
    if (path.filename() == "lo") continue;
    std::ifstream in(path / "address");
    std::string address;
    if (!(in >> address)) continue;
    std::erase(address, ':');
    if (!address.empty() && address.find_first_not_of('0') != std::string::npos) return address;
  }
  // When no interface qualifies, the device value stored on the current terminal row is used. The
  // result is empty if there is no POS database or the row lacks that value.
  if (!hasPosDatabase()) return "";
  const auto terminal = _basBL.getStoreTerminalById(currentStoreTerminalId);
  return terminal && terminal->deviceUniqueValue ? *terminal->deviceUniqueValue : "";
}

std::string OperationBL::getDeviceKey() {
  // The first non-empty id is kept in the preferences and returned from then on. An empty result
  // is stored too, but it still reads as unset, so the next call tries again.
  if (!_myPrefs.deviceKey().empty()) return _myPrefs.deviceKey();
  const std::string key = deviceId();
  _myPrefs.setDeviceKey(key);
  return key;
}

std::string OperationBL::getPosDbPath() {
  const std::string& storeId = _myPrefs.storeId();
  // An empty store id yields an empty path. Otherwise the id must pass isPlainId or an
  // ApiException with code 400 is thrown; for example, "ST-0001_a" gives "pandro-ST-0001_a.db".
  if (storeId.empty()) return "";
  if (!isPlainId(storeId))
    throw ApiException(400, "The store id may hold only letters, digits, '-' and '_'");
  return "pandro-" + storeId + ".db";
}

std::string OperationBL::getNetworkCheckTime() {
  return _myPrefs.networkCheckTime();
}
bool OperationBL::setNetworkCheckTime(const std::string& value) {
  return _myPrefs.setNetworkCheckTime(value);
}

// --- Switches

bool OperationBL::useOrderSync() {
  // The PANDRO_POS_HH build never syncs orders, whatever the preference holds. Every other build
  // follows the preference.
  if (BuildConfig::APP_DISTINCT_KEYWORD() == "PANDRO_POS_HH") return false;
  return _myPrefs.useOrderSync();
}
bool OperationBL::isShowCode() {
  return _myPrefs.showCode();
}
std::string OperationBL::getBtPrinterAddress() {
  return _myPrefs.btPrinterAddress();
}
std::string OperationBL::getBarcodeScannerMode() {
  return _myPrefs.barcodeScannerMode();
}
bool OperationBL::setBarcodeScannerMode(const std::string& value) {
  return _myPrefs.setBarcodeScannerMode(value);
}
std::int64_t OperationBL::getBarcodeScannerType() {
  return _myPrefs.barcodeScannerType();
}
bool OperationBL::setBarcodeScannerType(std::int64_t value) {
  return _myPrefs.setBarcodeScannerType(value);
}
bool OperationBL::getUseWebKassa() {
  return _myPrefs.useWebKassa();
}
bool OperationBL::setUseWebKassa(bool value) {
  return _myPrefs.setUseWebKassa(value);
}
bool OperationBL::getUseWebKassaAutoRegistration() {
  return _myPrefs.useWebKassaAutoRegistration();
}
// Writes the same preference that getUseWebKassaAutoRegistration reads.
bool OperationBL::setWebKassaAutoRegistration(bool value) {
  return _myPrefs.setUseWebKassaAutoRegistration(value);
}
bool OperationBL::getUseAutoCashierIn() {
  return _myPrefs.useAutoCashierIn();
}
bool OperationBL::setUseAutoCashierIn(bool value) {
  return _myPrefs.setUseAutoCashierIn(value);
}
bool OperationBL::setCurrencySymbol(const std::string& value) {
  return _myPrefs.setCurrencySymbol(value);
}

}  // namespace pelmo
