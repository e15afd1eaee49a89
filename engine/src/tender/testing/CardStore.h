// Test support for end-to-end card tests on a temporary data folder: the store's card method
// on terminal "TRM1", the item "TI" (Burger, 11,000 tax included) and no bill or order sheet
// printed on save, written straight into the POS database.
#pragma once

#include <optional>
#include <string>

#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/StoreTerminalBasicDataDao.h"
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"
#include "Database/PosDatabase.h"

namespace pelmo::testing {

// Writes every row straight through the DAOs of `db`, so `db` must already be open. Each call
// inserts rows with the same fixed ids.
inline void storeCardStore(pelmo::PosDatabase& db) {
  using namespace pelmo;
  // Each call inserts a header "B-" + group and one item under it. For example, basic("PM-CARD",
  // "PAY_MTHD", "KRB209", "1", std::nullopt) gives header "B-PAY_MTHD" and item "PM-CARD" with
  // code "KRB209", data1 "1" and no data2.
  auto basic = [&](const std::string& id, const std::string& group, const std::string& code,
                   std::optional<std::string> data1, std::optional<std::string> data2) {
    entity::BasicData header;
    header.basicDataId = "B-" + group;
    header.basicDataCodeName = group;
    db.basicDataDao().insertOne(header);
    entity::BasicDataItem entry;
    entry.basicDataItemId = id;
    entry.basicDataId = header.basicDataId;
    entry.basicDataItemCodeName = code;
    entry.data1 = std::move(data1);
    entry.data2 = std::move(data2);
    db.basicDataItemDao().insertOne(entry);
  };
  // Both CF calls insert the same header "B-CF". Their items differ only in id and code.
  basic("BI-CF101", "CF", "CF101", std::nullopt, "10");
  basic("BI-CF105", "CF", "CF105", std::nullopt, "10");
  basic("PM-CARD", "PAY_MTHD", "KRB209", "1", std::nullopt);
  // Every group written here belongs to terminal "TRM1".
  auto group = [&](const std::string& id, const std::string& code) {
    entity::StoreTerminalBasicData row;
    row.storeTerminalBasicDataId = id;
    row.storeTerminalBasicDataCodeName = code;
    row.storeTerminalId = "TRM1";
    db.storeTerminalBasicDataDao().insertOne(row);
  };
  // The item id joins group and code, so setting("G-PRINT", "BILL_YN", 1, "0") becomes
  // "I-G-PRINT-BILL_YN".
  auto setting = [&](const std::string& groupId, const std::string& code, int serial,
                     const std::string& data1) {
    entity::StoreTerminalBasicDataItem row;
    row.storeTerminalBasicDataItemId = "I-" + groupId + "-" + code;
    row.storeTerminalBasicDataId = groupId;
    row.storeTerminalBasicDataItemCodeName = code;
    row.storeTerminalBasicDataItemSerialNumber = serial;
    row.data1 = data1;
    db.storeTerminalBasicDataItemDao().insertOne(row);
  };
  group("G-PAY", "PAY");
  // The setting's code is the basic item id "PM-CARD", which ties the terminal's PAY group to that
  // method row.
  setting("G-PAY", "PM-CARD", 1, "1");
  group("G-PRINT", "PRINT");
  // The serials give the PRINT settings their order: BILL_YN first, then ORDER_SHEET_YN.
  setting("G-PRINT", "BILL_YN", 1, "0");
  setting("G-PRINT", "ORDER_SHEET_YN", 2, "0");
  entity::Store store;
  store.storeId = "S1";
  store.taxSectionCode = "01";
  db.storeDao().insertOne(store);
  entity::Item item;
  item.itemId = "TI";
  item.itemName = "Burger";
  item.applyTax0Yn = "2";
  item.sellingPrice = 11000;
  item.saleTypeCode = "X";
  db.itemDao().insertOne(item);
}

}  // namespace pelmo::testing
