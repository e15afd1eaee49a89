// The installation's own settings (server, login, current store, terminal and
// employee, device switches, counters, pause state), held as typed fields and written
// through to three persistent boxes: "default" (key = entry name), "store" (key =
// current store id + "." + entry name) and "crm" (opened, unused by the engine).
//
// Every setter stores the value in memory and writes its box at once, durably (see
// KeyValueBox); it returns false, after logging, when the box could not be written.
// Callers for whom reuse after a crash would be harmful check that result before using
// the value (`setTransactionNo`), or use `nextHalykQrInvoiceId`, which stores the next
// counter before handing out the current one. The running transaction's marker may also be
// stored without waiting (`storeTransaction`), for a caller that waits for it later, at the
// step that must not come before it (`transactionStored`); it stays until the payment's
// outcome is recorded (`clearTransaction`), so a crash before that leaves it on disk.
//
// The login password is kept in the box enciphered under the installation's own random
// key (InstallationKey, an owner-only file beside the boxes), never in the clear and
// never under the login id stored next to it; it is never logged.
//
// Setters before `init` throw std::logic_error. A stored value of the wrong type makes
// `init` throw TypeError; entries read before it keep their new values, the rest their
// old ones. Engine thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "Util/Clock.h"
#include "Util/KeyValueBox.h"

namespace pelmo {

class MyPrefs {
 public:
  // The process-wide preferences.
  static MyPrefs& instance();

  MyPrefs();
  MyPrefs(const MyPrefs&) = delete;
  MyPrefs& operator=(const MyPrefs&) = delete;

  // Opens the boxes in `folder` (unless `storeChanged` or already open) and loads the
  // "default" entries; then always loads the "store" entries of the current `storeId`.
  void init(const std::filesystem::path& folder, bool storeChanged = false);
  bool isInit() const { return defaultBox_ != nullptr; }

  // "default" box
  std::int64_t serverIndex() const { return serverIndex_; }
  const std::string& userType() const { return userType_; }
  const std::string& loginId() const { return loginId_; }
  const std::string& loginPassword() const { return loginPassword_; }
  const std::string& loginDomain() const { return loginDomain_; }
  bool isSecurityLoginPw() const { return isSecurityLoginPw_; }
  const std::string& storeId() const { return storeId_; }
  const std::string& deviceKey() const { return deviceKey_; }
  const std::string& networkCheckTime() const { return networkCheckTime_; }
  bool showCode() const { return showCode_; }
  const std::string& btPrinterAddress() const { return btPrinterAddress_; }
  const std::string& barcodeScannerMode() const { return barcodeScannerMode_; }
  std::int64_t barcodeScannerType() const { return barcodeScannerType_; }
  bool useTraceLog() const { return useTraceLog_; }
  std::int64_t halykQrInvoiceId() const { return halykQrInvoiceId_; }
  const std::string& employeeId() const { return employeeId_; }

  bool setServerIndex(std::int64_t value);
  bool setUserType(const std::string& value);
  bool setLoginId(const std::string& value);
  bool setLoginPassword(const std::string& value);
  bool setLoginDomain(const std::string& value);
  bool setIsSecurityLoginPw(bool value);
  bool setStoreId(const std::string& value);
  bool setDeviceKey(const std::string& value);
  bool setNetworkCheckTime(const std::string& value);
  bool setBarcodeScannerMode(const std::string& value);
  bool setBarcodeScannerType(std::int64_t value);
  bool setUseTraceLog(bool value);
  bool setHalykQrInvoiceId(std::int64_t value);
  // The invoice number to use now; the one after it is durably stored first, so no
  // number is handed out twice, even across a crash. Throws std::runtime_error (and
  // hands out nothing) when it cannot be stored.
  std::int64_t nextHalykQrInvoiceId();
  bool setEmployeeId(const std::string& value);
  bool setEmployeeName(const std::string& value);

  // "store" box
  const std::string& storeTerminalId() const { return storeTerminalId_; }
  bool useOrderSync() const { return useOrderSync_; }
  const std::string& transactionNo() const { return transactionNo_; }
  bool useWebKassa() const { return useWebKassa_; }
  bool useWebKassaAutoRegistration() const { return useWebKassaAutoRegistration_; }
  bool isSync() const { return isSync_; }
  const std::string& lastSyncTime() const { return lastSyncTime_; }
  bool isPaused() const { return isPaused_; }
  std::optional<LocalDateTime> pauseEndTime() const { return pauseEndTime_; }
  bool useAutoCashierIn() const { return useAutoCashierIn_; }

  bool setStoreTerminalId(const std::string& value);
  bool setCurrencySymbol(const std::string& value);
  [[nodiscard]] bool setTransactionNo(const std::string& value);
  bool setTransactionData(const std::string& value);
  // The running transaction's number and data in one write.
  [[nodiscard]] bool setTransaction(const std::string& number, const std::string& data);
  // The same, without waiting for the disk: the memory changes at once, the box is written
  // (whole and flushed) on the background file thread. The future turns true once the file
  // holds them, false when they could not be stored: whoever reaches out to a payment
  // device for this transaction waits for true first.
  std::shared_future<bool> storeTransaction(const std::string& number, const std::string& data);
  // Waits for the write `storeTransaction` started for `number`: false when it failed, true
  // once it is on disk or when no write of that number was started.
  bool transactionStored(const std::string& number) const;
  // Clears the running transaction `number` once its outcome is recorded (the sale or the
  // void committed, or the refusal answered): at once in memory, in the box without
  // waiting for the disk (the next transaction's marker waits for it; a failure is logged
  // and that next write stores the box whole). A marker that names another transaction
  // (or none) is left as it is.
  void clearTransaction(const std::string& number);
  // The running transaction's marker as the store box holds it, whatever the stored types
  // (none for an absent key): the start-up reads it to keep the evidence of a payment
  // whose outcome was never recorded.
  struct StoredTransaction {
    std::optional<KeyValueBox::Value> number;
    std::optional<KeyValueBox::Value> data;
  };
  StoredTransaction storedTransaction() const;
  bool setUseWebKassa(bool value);
  bool setUseWebKassaAutoRegistration(bool value);
  bool setIsSync(bool value);
  bool setLastSyncTime(const std::string& value);
  bool setIsPaused(bool value);
  // None removes the key.
  bool setPauseEndTime(std::optional<LocalDateTime> value);
  bool setUseAutoCashierIn(bool value);
  bool setUseOrderSync(bool value);

  // The first value of the invoice counter: 100000 plus a random number below 100000.
  static std::int64_t drawInvoiceId();

 private:
  KeyValueBox& box(const std::unique_ptr<KeyValueBox>& which) const;
  std::string storeKey(const std::string& name) const { return storeId_ + "." + name; }
  bool putDefault(const std::string& key, KeyValueBox::Value value);
  bool putStore(const std::string& name, KeyValueBox::Value value);
  void loadDefault();
  void loadStore();

  std::unique_ptr<KeyValueBox> defaultBox_, crmBox_, storeBox_;
  std::string installationKey_;

  std::int64_t serverIndex_ = 0;
  std::string userType_, loginId_, loginPassword_, loginDomain_;
  bool isSecurityLoginPw_ = false;
  std::string storeId_, deviceKey_, networkCheckTime_;
  bool showCode_ = false;
  std::string btPrinterAddress_;
  std::string barcodeScannerMode_ = "0";
  std::int64_t barcodeScannerType_ = 0;
  bool useTraceLog_ = false;
  std::int64_t halykQrInvoiceId_;
  std::string employeeId_;

  std::string storeTerminalId_;
  bool useOrderSync_ = false;
  std::string transactionNo_;
  std::string storingNo_;
  std::shared_future<bool> storing_;
  bool useWebKassa_ = false, useWebKassaAutoRegistration_ = false, isSync_ = false;
  std::string lastSyncTime_;
  bool isPaused_ = false;
  std::optional<LocalDateTime> pauseEndTime_;
  bool useAutoCashierIn_ = true;
};

}  // namespace pelmo
