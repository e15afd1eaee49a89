/*
 * Loads the installation's settings from the "default" and "store" key-value boxes into typed
 * fields and writes each change back through its box. `init` opens the boxes once and loads both
 * sets of entries; a later call with `storeChanged` rereads only the store entries, whose keys
 * carry the current store id. Every read and write path goes through `box`, which throws
 * std::logic_error while the boxes are unopened, so nothing is stored before `init`. The running
 * transaction's marker is written either at once (`setTransaction`) or in the background
 * (`storeTransaction`); `transactionStored` waits for the background write.
 */
#include "Util/MyPrefs.h"

#include <stdexcept>

#include "Util/InstallationKey.h"
#include "Util/Log.h"
#include "Util/PrivateFiles.h"
#include "Util/SecureRandom.h"
#include "Util/Security.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "MyPrefs";

// An absent entry resets the field to the fallback instead of keeping the value already in memory,
// so a reload under another store id never carries values over.
template <typename T>
void assign(T& field, const std::optional<T>& stored, const T& fallback) {
  field = stored ? *stored : fallback;
}

}  // namespace

// A function-local static, built on the first call and shared for the rest of the process;
// building it opens no box, so `init` must still be called.
MyPrefs& MyPrefs::instance() {
  static MyPrefs prefs;
  return prefs;
}

// The counter gets a drawn start before any box is open, so the getter has a value even without
// `init`; `loadDefault` replaces it with the stored counter when there is one.
MyPrefs::MyPrefs() : halykQrInvoiceId_(drawInvoiceId()) {}

std::int64_t MyPrefs::drawInvoiceId() {
  // A draw below 100000 gives a result from 100000 to 199999; for example, a draw of 42 gives
  // 100042.
  return 100000 + static_cast<std::int64_t>(SecureRandom::below(100000));
}

// With `storeChanged`, the boxes and the default entries stay as they are and only the store
// entries are reread, because their keys depend on `storeId_`. Passing it before any plain `init`
// makes `loadStore` throw std::logic_error.
void MyPrefs::init(const std::filesystem::path& folder, bool storeChanged) {
  if (!storeChanged) {
    if (!isInit()) {
      PrivateFiles::createFolder(folder);
      // Loaded before the boxes are read, because `loadDefault` needs it to decipher the login
      // password.
      installationKey_ = InstallationKey::loadOrCreate(folder);
      // The default box goes into a local and is moved into `defaultBox_` last, because `isInit`
      // tests that pointer: if opening another box throws, `isInit` stays false and the next
      // `init` opens all of them again.
      auto defaultBox = std::make_unique<KeyValueBox>(folder, "default");
      crmBox_ = std::make_unique<KeyValueBox>(folder, "crm");
      storeBox_ = std::make_unique<KeyValueBox>(folder, "store");
      defaultBox_ = std::move(defaultBox);
    }
    loadDefault();
  }
  loadStore();
}

void MyPrefs::loadDefault() {
  const KeyValueBox& b = box(defaultBox_);
  assign(serverIndex_, b.getInteger("serverIndex"), std::int64_t{0});
  assign(userType_, b.getText("userType"), std::string());
  assign(loginId_, b.getText("loginId"), std::string());
  const std::string stored = b.getText("loginPassword").value_or("");
  // Cleared first, so that an unreadable stored text leaves the password empty rather than keeping
  // an older one.
  loginPassword_.clear();
  if (!stored.empty()) {
    try {
      // An empty stored text is never deciphered. Any other text the current key cannot read is
      // logged without its content, and the start goes on with an empty password.
      loginPassword_ = Security::decrypt(stored, installationKey_);
    } catch (const CipherError&) {
      Log::w(kTag, "the stored login password cannot be read; it counts as empty");
    }
  }
  assign(loginDomain_, b.getText("loginDomain"), std::string());
  assign(isSecurityLoginPw_, b.getFlag("isSecurityLoginPw"), false);
  assign(storeId_, b.getText("storeId"), std::string());
  assign(deviceKey_, b.getText("deviceKey"), std::string());
  assign(networkCheckTime_, b.getText("networkCheckTime"), std::string());
  assign(showCode_, b.getFlag("showCode"), false);
  assign(btPrinterAddress_, b.getText("btPrinterAddress"), std::string());
  assign(barcodeScannerMode_, b.getText("barcodeScannerMode"), std::string("0"));
  assign(barcodeScannerType_, b.getInteger("barcodeScannerType"), std::int64_t{0});
  assign(useTraceLog_, b.getFlag("useTraceLog"), false);
  // An absent counter gets a fresh draw that stays in memory until it is first used.
  assign(halykQrInvoiceId_, b.getInteger("halykQrInvoiceId"), drawInvoiceId());
  assign(employeeId_, b.getText("employeeId"), std::string());
}

void MyPrefs::loadStore() {
  const KeyValueBox& b = box(storeBox_);
  // Store keys are built from `storeId_`, so `loadStore` must run after `loadDefault` has read the
  // store id, as `init` does.
  assign(storeTerminalId_, b.getText(storeKey("storeTerminalId")), std::string());
  assign(useOrderSync_, b.getFlag(storeKey("useOrderSync")), false);
  // A marker stored with another type must not stop the start: the start reports it as it
  // stands in the file, and the next payment replaces it.
  try {
    assign(transactionNo_, b.getText(storeKey("transactionNo")), std::string());
  } catch (const TypeError& error) {
    Log::e(kTag, error.what());
    transactionNo_.clear();
  }
  assign(useWebKassa_, b.getFlag(storeKey("useWebKassa")), false);
  assign(useWebKassaAutoRegistration_, b.getFlag(storeKey("useWebKassaAutoRegistration")), false);
  assign(isSync_, b.getFlag(storeKey("isSync")), false);
  assign(lastSyncTime_, b.getText(storeKey("lastSyncTime")), std::string());
  assign(isPaused_, b.getFlag(storeKey("isPaused")), false);
  // Assigned directly rather than through `assign`, so an absent key leaves none and not a
  // fallback time.
  pauseEndTime_ = b.getDateTime(storeKey("pauseEndTime"));
  // This is the one store switch that falls back to true.
  assign(useAutoCashierIn_, b.getFlag(storeKey("useAutoCashierIn")), true);
}

// This is the single gate for every box access. It throws before `init`, and that throw is what
// the setters rely on to refuse before they touch memory.
KeyValueBox& MyPrefs::box(const std::unique_ptr<KeyValueBox>& which) const {
  if (!which) throw std::logic_error("MyPrefs is not initialised");
  return *which;
}

bool MyPrefs::putDefault(const std::string& key, KeyValueBox::Value value) {
  return box(defaultBox_).put(key, std::move(value));
}

// Writes go under the current `storeId_`. After `setStoreId`, the store fields in memory still
// hold the old store's values until `init(folder, true)` reloads them, while new writes already
// land under the new id.
bool MyPrefs::putStore(const std::string& name, KeyValueBox::Value value) {
  return box(storeBox_).put(storeKey(name), std::move(value));
}

// Each setter refuses before init (box() throws) and only then changes memory, so a
// refused call leaves the value as it was.
#define PELMO_DEFAULT_SETTER(Name, field, Type, key) \
  bool MyPrefs::set##Name(Type value) {              \
    box(defaultBox_);                                \
    field = value;                                   \
    return putDefault(key, field);                   \
  }
#define PELMO_STORE_SETTER(Name, field, Type, key) \
  bool MyPrefs::set##Name(Type value) {            \
    box(storeBox_);                                \
    field = value;                                 \
    return putStore(key, field);                   \
  }

PELMO_DEFAULT_SETTER(ServerIndex, serverIndex_, std::int64_t, "serverIndex")
PELMO_DEFAULT_SETTER(UserType, userType_, const std::string&, "userType")
PELMO_DEFAULT_SETTER(LoginId, loginId_, const std::string&, "loginId")
PELMO_DEFAULT_SETTER(LoginDomain, loginDomain_, const std::string&, "loginDomain")
PELMO_DEFAULT_SETTER(IsSecurityLoginPw, isSecurityLoginPw_, bool, "isSecurityLoginPw")
PELMO_DEFAULT_SETTER(StoreId, storeId_, const std::string&, "storeId")
PELMO_DEFAULT_SETTER(DeviceKey, deviceKey_, const std::string&, "deviceKey")
PELMO_DEFAULT_SETTER(NetworkCheckTime, networkCheckTime_, const std::string&, "networkCheckTime")
PELMO_DEFAULT_SETTER(BarcodeScannerMode, barcodeScannerMode_, const std::string&,
                     "barcodeScannerMode")
PELMO_DEFAULT_SETTER(BarcodeScannerType, barcodeScannerType_, std::int64_t, "barcodeScannerType")
PELMO_DEFAULT_SETTER(UseTraceLog, useTraceLog_, bool, "useTraceLog")
PELMO_DEFAULT_SETTER(HalykQrInvoiceId, halykQrInvoiceId_, std::int64_t, "halykQrInvoiceId")
PELMO_DEFAULT_SETTER(EmployeeId, employeeId_, const std::string&, "employeeId")

PELMO_STORE_SETTER(StoreTerminalId, storeTerminalId_, const std::string&, "storeTerminalId")
PELMO_STORE_SETTER(TransactionNo, transactionNo_, const std::string&, "transactionNo")
PELMO_STORE_SETTER(UseWebKassa, useWebKassa_, bool, "useWebKassa")
PELMO_STORE_SETTER(UseWebKassaAutoRegistration, useWebKassaAutoRegistration_, bool,
                   "useWebKassaAutoRegistration")
PELMO_STORE_SETTER(IsSync, isSync_, bool, "isSync")
PELMO_STORE_SETTER(LastSyncTime, lastSyncTime_, const std::string&, "lastSyncTime")
PELMO_STORE_SETTER(IsPaused, isPaused_, bool, "isPaused")
PELMO_STORE_SETTER(UseAutoCashierIn, useAutoCashierIn_, bool, "useAutoCashierIn")
PELMO_STORE_SETTER(UseOrderSync, useOrderSync_, bool, "useOrderSync")

#undef PELMO_DEFAULT_SETTER
#undef PELMO_STORE_SETTER

bool MyPrefs::setLoginPassword(const std::string& value) {
  // Checked first, so a refused call leaves the password in memory unchanged. Memory holds the
  // clear text and the box holds the ciphertext. An empty password is stored as an empty text,
  // which `loadDefault` reads back as empty without deciphering.
  box(defaultBox_);
  loginPassword_ = value;
  return putDefault("loginPassword",
                    value.empty() ? std::string() : Security::encrypt(value, installationKey_));
}

// This method and the two below only write: no field keeps the value and neither load reads it
// back. None of them checks the box before the write.
bool MyPrefs::setEmployeeName(const std::string& value) {
  return putDefault("employeeName", value);
}

bool MyPrefs::setCurrencySymbol(const std::string& value) {
  return putStore("currencySymbol", value);
}

bool MyPrefs::setTransactionData(const std::string& value) {
  return putStore("transactionData", value);
}

// The number and data go to the box in a single put so they are stored together. `transactionNo_`
// changes before the write, so after a false result memory holds the number while the file may
// not.
bool MyPrefs::setTransaction(const std::string& number, const std::string& data) {
  KeyValueBox& b = box(storeBox_);
  transactionNo_ = number;
  std::map<std::string, KeyValueBox::Value> values;
  values.emplace(storeKey("transactionNo"), number);
  values.emplace(storeKey("transactionData"), data);
  return b.put(std::move(values));
}

std::shared_future<bool> MyPrefs::storeTransaction(const std::string& number,
                                                   const std::string& data) {
  KeyValueBox& b = box(storeBox_);
  transactionNo_ = number;
  std::map<std::string, KeyValueBox::Value> values;
  values.emplace(storeKey("transactionNo"), number);
  values.emplace(storeKey("transactionData"), data);
  // Only the last started write is remembered. A second call replaces `storingNo_` and `storing_`,
  // and the earlier future then lives on only with the callers that hold it.
  storingNo_ = number;
  storing_ = b.putLater(std::move(values));
  return storing_;
}

bool MyPrefs::transactionStored(const std::string& number) const {
  // An empty number, a number other than the last started one, or no write at all counts as
  // stored. Otherwise `get()` blocks until the background write ends. For example, after
  // storeTransaction("t1"), transactionStored("t2") returns true at once.
  if (number.empty() || number != storingNo_ || !storing_.valid()) return true;
  return storing_.get();
}

void MyPrefs::clearTransaction(const std::string& number) {
  // Called before the number check, so a call before `init` throws even for an empty number.
  KeyValueBox& b = box(storeBox_);
  // A late clear must not take away the marker of a transaction that started since.
  if (number.empty() || number != transactionNo_) return;
  transactionNo_.clear();
  std::map<std::string, KeyValueBox::Value> values;
  values.emplace(storeKey("transactionNo"), std::string());
  values.emplace(storeKey("transactionData"), std::string());
  // `storing_` and `storingNo_` are left untouched, so `transactionStored` for this number still
  // reports its earlier write.
  b.putLater(std::move(values));
}

MyPrefs::StoredTransaction MyPrefs::storedTransaction() const {
  // Raw values, read without a type check: a marker that `loadStore` dropped for its type is still
  // returned here.
  const KeyValueBox& b = box(storeBox_);
  return StoredTransaction{b.getValue(storeKey("transactionNo")),
                           b.getValue(storeKey("transactionData"))};
}

bool MyPrefs::setPauseEndTime(std::optional<LocalDateTime> value) {
  KeyValueBox& b = box(storeBox_);
  pauseEndTime_ = value;
  // Removing the key, rather than storing an empty value, lets the next load find it absent and
  // read none. Memory changes before the box's result is known.
  if (!value) return b.remove(storeKey("pauseEndTime"));
  return b.put(storeKey("pauseEndTime"), *value);
}

std::int64_t MyPrefs::nextHalykQrInvoiceId() {
  const std::int64_t current = halykQrInvoiceId_;
  // The box gets current + 1 before the field changes or a number is handed out. When the put
  // fails, the field keeps `current` and the exception leaves, so the next call offers the same
  // number. For example, a counter of 100042 stores 100043 and returns 100042.
  if (!box(defaultBox_).put("halykQrInvoiceId", current + 1)) {
    throw std::runtime_error("The QR invoice counter cannot be stored");
  }
  halykQrInvoiceId_ = current + 1;
  return current;
}

}  // namespace pelmo
