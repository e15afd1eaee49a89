// Test support for the settings business logic: a fresh POS database in the database slot,
// this terminal's id, the process-wide preferences opened once in a temporary folder, and
// short writers of the rows these tests need. Restores the slot and the ids on destruction.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Database/BusinessLogic/DataFields.h"
#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/I18NTermDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/StoreTerminalBasicDataDao.h"
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/Connection.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"

namespace pelmo::testing {

class SettingsWorld {
 public:
  using Data = std::map<int, std::string>;
  static constexpr const char* kTerminalId = "TRM1";

  SettingsWorld() : db_(PosDatabaseFactory::databaseBuilder("pandro-W.db").build()) {
    // A test database need not survive a power cut: skip the syncs that make it slow.
    db_->database().exec("PRAGMA synchronous = OFF");
    posDatabaseSlot.set(db_);
    currentStoreTerminalId = kTerminalId;
    currentEmployeeId = "EMP1";
    prefs();
  }
  ~SettingsWorld() {
    posDatabaseSlot.set(nullptr);
    currentStoreTerminalId.clear();
    currentEmployeeId.reset();
  }

  PosDatabase& db() { return *db_; }

  // The process-wide preferences, opened once for the whole test run.
  static MyPrefs& prefs() {
    // Removed when the test process ends.
    struct Folder {
      std::filesystem::path path = std::filesystem::temp_directory_path() /
                                   ("pelmo-prefs-" + std::to_string(::getpid()));
      Folder() { std::filesystem::remove_all(path); }
      ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
      }
    };
    static const Folder folder;
    MyPrefs& p = MyPrefs::instance();
    if (!p.isInit()) p.init(folder.path);
    return p;
  }

  // A settings row group/item with the given data fields (synchronised, stamped long ago).
  entity::StoreTerminalBasicDataItem setting(const std::string& group, const std::string& item,
                                             const Data& data = {}) {
    entity::StoreTerminalBasicData header;
    header.storeTerminalBasicDataId = "G-" + group;
    header.storeTerminalBasicDataCodeName = group;
    header.storeTerminalId = kTerminalId;
    db_->storeTerminalBasicDataDao().insertOne(header);
    entity::StoreTerminalBasicDataItem row;
    row.storeTerminalBasicDataItemId = "I-" + group + "-" + item;
    row.storeTerminalBasicDataId = header.storeTerminalBasicDataId;
    row.storeTerminalBasicDataItemCodeName = item;
    row.storeTerminalBasicDataItemSerialNumber = ++serial_;
    row.synchronizedYn = true;
    row.lastRevisionDatetime = "20200101000000000";
    for (const auto& [index, value] : data)
      if (auto* field = DataFields::at(row, index)) *field = value;
    db_->storeTerminalBasicDataItemDao().insertOne(row);
    return row;
  }

  std::optional<entity::StoreTerminalBasicDataItem> settingRow(const std::string& group,
                                                               const std::string& item) {
    return db_->storeTerminalBasicDataItemDao().findById("I-" + group + "-" + item);
  }

  // A basic data item of the header code with the given item id, code name and fields.
  entity::BasicDataItem basicData(const std::string& group, const std::string& code,
                                  const Data& data = {}, std::optional<std::string> id = {},
                                  std::optional<std::string> name = {},
                                  std::optional<std::string> termId = {}) {
    entity::BasicData header;
    header.basicDataId = "B-" + group;
    header.basicDataCodeName = group;
    db_->basicDataDao().insertOne(header);
    entity::BasicDataItem item;
    item.basicDataItemId = id ? *id : "BI-" + group + "-" + code;
    item.basicDataId = header.basicDataId;
    item.basicDataItemCodeName = code;
    item.basicDataItemSerialNumber = ++serial_;
    item.basicDataItemName = name;
    item.i18nTermId = termId;
    for (const auto& [index, value] : data)
      if (auto* field = DataFields::at(item, index)) *field = value;
    db_->basicDataItemDao().insertOne(item);
    return item;
  }

  void terminal(std::optional<std::string> language, std::optional<std::string> currency,
                std::optional<std::string> data1 = {}) {
    entity::StoreTerminal row;
    row.storeTerminalId = kTerminalId;
    row.languageCode = std::move(language);
    row.currencyCode = std::move(currency);
    row.data1 = std::move(data1);
    row.synchronizedYn = true;
    db_->storeTerminalDao().insertOne(row);
  }

  entity::Store store(std::optional<std::string> closeBusinessTime = {}) {
    entity::Store row;
    row.storeId = "S1";
    row.closeBusinessTime = std::move(closeBusinessTime);
    row.synchronizedYn = true;
    db_->storeDao().insertOne(row);
    return row;
  }

  void term(const std::string& id, std::optional<std::string> english,
            std::optional<std::string> korean = {}, std::optional<std::string> userInput = {},
            std::optional<std::string> state = "00") {
    entity::I18NTerm row;
    row.i18nTermId = id;
    row.english = std::move(english);
    row.korean = std::move(korean);
    row.userInput = std::move(userInput);
    row.stateCode = std::move(state);
    db_->i18NTermDao().insertOne(row);
  }

 private:
  TempDatabaseFolder folder_;
  std::shared_ptr<PosDatabase> db_;
  std::int64_t serial_ = 0;
};

}  // namespace pelmo::testing
