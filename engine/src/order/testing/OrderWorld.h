// Test support for the order logic and the order commands: the order-check store of
// OrderFixture (items "TI" 11,000 tax included, "TA" 10,000 tax added, "TF" 5,000 tax-free,
// money at scale 0) plus this terminal's and employee's ids, the preferences, a fixed clock
// (2026-03-05 10:20:30), a recording printer, an order-sync peer, and writers of the
// settings rows, tables and payment lines the order tests need. Restores what it changed.
#pragma once

#include <asio.hpp>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "Database/BusinessLogic/DataFields.h"
#include "Database/BusinessLogic/OrderSyncClient.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/StoreTerminalBasicDataDao.h"
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"
#include "Database/Dao/TableDao.h"
#include "Database/Dao/TableProcessDao.h"
#include "Database/Model/testing/OrderFixture.h"
#include "Util/BuildConfig.h"
#include "Util/Clock.h"
#include "Util/MyPrefs.h"
#include "order/testing/RecordingOrderPrinting.h"

namespace pelmo::testing {

// The back office's order sync as the order logic sees it: counts pushes, fails on demand.
class OrderSyncPeer final : public OrderSyncClient {
 public:
  OrderSyncPeer() : previous_(OrderSyncClient::install(this)) {}
  ~OrderSyncPeer() override { OrderSyncClient::install(previous_); }

  int orderPushes = 0;
  int deletionPushes = 0;
  bool unreachable = false;

  asio::awaitable<void> putOrder() override {
    ++orderPushes;
    if (unreachable) throw std::runtime_error("server unreachable");
    co_return;
  }
  asio::awaitable<void> deleteOrder() override {
    ++deletionPushes;
    if (unreachable) throw std::runtime_error("server unreachable");
    co_return;
  }

 private:
  OrderSyncClient* previous_;
};

class OrderWorld : public OrderFixture {
 protected:
  static constexpr const char* kTerminalId = "TRM1";
  static constexpr const char* kDay = "20260305";

  OrderWorld() : clock_(LocalDateTime(std::chrono::sys_days(std::chrono::year(2026) /
                                                             std::chrono::March / 5)
                                           .time_since_epoch() +
                                       std::chrono::hours(10) + std::chrono::minutes(20) +
                                       std::chrono::seconds(30))),
                 scopedClock_(clock_) {
    db_->database().exec("PRAGMA synchronous = OFF");
    currentStoreTerminalId = kTerminalId;
    currentEmployeeId = "EMP1";
    SettingsWorld::prefs().setUseOrderSync(false);
    BuildConfig::IS_ZUVRA = false;
    previousKeyword_ = BuildConfig::APP_DISTINCT_KEYWORD();
  }
  ~OrderWorld() override {
    SettingsWorld::prefs().setUseOrderSync(false);
    BuildConfig::IS_ZUVRA = false;
    BuildConfig::setAppDistinctKeyword(previousKeyword_);
    currentStoreTerminalId.clear();
    currentEmployeeId.reset();
  }

  // Order sync on a terminal program that offers it (the handheld program never syncs).
  void orderSync(bool on) {
    BuildConfig::setAppDistinctKeyword("PANDRO_POS_TB");
    SettingsWorld::prefs().setUseOrderSync(on);
  }

  // A settings row group/item with the given data fields.
  void setting(const std::string& group, const std::string& item,
               const std::map<int, std::string>& data) {
    entity::StoreTerminalBasicData header;
    header.storeTerminalBasicDataId = "G-" + group;
    header.storeTerminalBasicDataCodeName = group;
    header.storeTerminalId = kTerminalId;
    db_->storeTerminalBasicDataDao().insertOne(header);
    entity::StoreTerminalBasicDataItem row;
    row.storeTerminalBasicDataItemId = "I-" + group + "-" + item;
    row.storeTerminalBasicDataId = header.storeTerminalBasicDataId;
    row.storeTerminalBasicDataItemCodeName = item;
    row.storeTerminalBasicDataItemSerialNumber = ++settingSerial_;
    for (const auto& [index, value] : data)
      if (auto* field = DataFields::at(row, index)) *field = value;
    db_->storeTerminalBasicDataItemDao().insertOne(row);
  }
  std::string settingValue(const std::string& group, const std::string& item, int index) {
    auto row = db_->storeTerminalBasicDataItemDao().findById("I-" + group + "-" + item);
    if (!row) return "";
    auto* field = DataFields::at(*row, index);
    return field && *field ? **field : "";
  }
  // Pagers in use from `start`, the current number `current`.
  void pagers(const std::string& current, const std::string& start = "1",
              const std::string& end = "9999") {
    setting("DEV", "COASTER_PAGER", {{1, "001"}, {2, start}, {3, end}});
    setting("SELF", "SELF_ORDER_INTRO", {{5, current}});
  }
  // Print flags: bill, changed-only, kitchen ticket, printing point.
  void printSettings(const std::string& bill, const std::string& changedOnly,
                     const std::string& kitchen, const std::string& printingPoint) {
    setting("PRINT", "BILL_YN", {{1, bill}, {2, changedOnly}});
    setting("PRINT", "ORDER_SHEET_YN", {{1, kitchen}, {3, printingPoint}});
  }
  void table(const std::string& tableId) {
    entity::Table row;
    row.tableId = tableId;
    db_->tableDao().insertOne(row);
  }
  std::optional<entity::TableProcess> tableState(const std::string& tableId) {
    return db_->tableProcessDao().findById(tableId);
  }
  void tableState(const std::string& tableId, std::int64_t state) {
    entity::TableProcess row;
    row.tableId = tableId;
    row.tableProcessStateCode = state;
    row.vipYn = true;
    db_->tableProcessDao().insertOne(row);
  }
  // An approved payment line of an open order (approval type "1").
  void payment(const std::string& day, std::int64_t orderSerial, std::int64_t serial,
               std::string cancelSerial = "", double amount = 0) {
    entity::SalesAccountHistory row;
    row.commonDate = day;
    row.saleSerialNumber = orderSerial;
    row.salesAccountSerialNumber = serial;
    row.approvalTypeCode = "1";
    row.cancelSerialNumber = std::move(cancelSerial);
    row.stateCode = "00";
    row.totalAmount = amount;
    row.id = day + "_" + std::to_string(orderSerial) + "_" + std::to_string(serial);
    db_->salesAccountHistoryDao().insertOne(row);
  }
  std::size_t count(const std::string& table) {
    auto statement = db_->database().prepare("SELECT COUNT(*) FROM " + table);
    statement->step();
    return static_cast<std::size_t>(statement->columnInt64(0));
  }
  // Runs a coroutine of the order logic to its end on a private loop.
  template <class F>
  void runAwaitable(F makeWork) {
    asio::io_context loop;
    std::exception_ptr failure;
    asio::co_spawn(loop, makeWork(), [&](std::exception_ptr error) { failure = error; });
    loop.run();
    if (failure) std::rethrow_exception(failure);
  }

  TestClock clock_;
  ScopedClock scopedClock_;
  RecordingOrderPrinting printing_;

 private:
  std::int64_t settingSerial_ = 0;
  std::string previousKeyword_;
};

}  // namespace pelmo::testing
