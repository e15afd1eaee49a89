// Test support for the tax calculation and the order check: a fresh POS database in the
// POS database slot, holding a small store: the tax rate "CF101" and the tip-tax rate
// "CF105" (both 10), a taxed store, three items (tax included 11,000, tax added 10,000,
// tax-free 5,000), two discount codes ("DC10": 10 %, "DC500": 500), and money at scale 0
// rounded half up, and a term map holding the quantity-change term. Restores the slot, the money
// settings and the server region afterwards.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Model/OrderLookups.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Util/ProcessValues.h"

namespace pelmo::testing {

class OrderFixture : public ::testing::Test {
 protected:
  OrderFixture()
      : previousDatabase_(posDatabaseSlot.shared()),
        previousPlaces_(MonetaryCalculator::decimalPlaces),
        previousMode_(MonetaryCalculator::roundingMode),
        previousRegion_(serverRegion) {
    db_ = PosDatabaseFactory::databaseBuilder("pandro-T.db").build();
    posDatabaseSlot.set(db_);
    MonetaryCalculator::decimalPlaces = 0;
    MonetaryCalculator::roundingMode = Decimal::kHalfUp;
    serverRegion = "";
    BaseBL::setLang({{6446, "Qty"}});
    codeEntry("CF101", "CF", std::nullopt, "10");
    codeEntry("CF105", "CF", std::nullopt, "10");
    codeEntry("DC10", "DC", "10", std::nullopt, "0", "10 percent");
    codeEntry("DC500", "DC", std::nullopt, "500", "1", "500 off");
    setStoreTaxSection("01");
    item("TI", "2", 11000);
    item("TA", "1", 10000);
    item("TF", "0", 5000);
  }

  ~OrderFixture() override {
    posDatabaseSlot.set(previousDatabase_);
    MonetaryCalculator::decimalPlaces = previousPlaces_;
    MonetaryCalculator::roundingMode = previousMode_;
    serverRegion = previousRegion_;
    BaseBL::clearTermMaps();
  }

  void codeEntry(const std::string& code, const std::string& group,
                 std::optional<std::string> data1, std::optional<std::string> data2,
                 std::optional<std::string> data3 = std::nullopt,
                 std::optional<std::string> name = std::nullopt) {
    entity::BasicDataItem entry;
    entry.basicDataItemId = "BI-" + code;
    entry.basicDataId = "B-" + group;
    entry.basicDataItemCodeName = code;
    entry.basicDataItemName = std::move(name);
    entry.data1 = std::move(data1);
    entry.data2 = std::move(data2);
    entry.data3 = std::move(data3);
    db_->basicDataItemDao().insertOne(entry);
    entity::BasicData header;
    header.basicDataId = "B-" + group;
    header.basicDataCodeName = group;
    db_->basicDataDao().insertOne(header);
  }

  void removeCode(const std::string& code) {
    entity::BasicDataItem entry;
    entry.basicDataItemId = "BI-" + code;
    db_->basicDataItemDao().deleteOne(entry);
  }

  void setStoreTaxSection(const std::string& section) {
    entity::Store store;
    store.storeId = "S1";
    store.taxSectionCode = section;
    db_->storeDao().insertOne(store);
  }

  // The terminal's currency name, as the code table "CLI_CUR_CD" names the default "KR".
  void setCurrencyName(const std::string& name) {
    codeEntry("KR", "CLI_CUR_CD", std::nullopt, std::nullopt, std::nullopt, name);
  }

  entity::Item item(const std::string& id, std::optional<std::string> taxFlag, double price,
                    std::string saleType = "X") {
    entity::Item record;
    record.itemId = id;
    record.itemName = "Item " + id;
    record.applyTax0Yn = std::move(taxFlag);
    record.sellingPrice = price;
    record.saleTypeCode = std::move(saleType);
    db_->itemDao().insertOne(record);
    return record;
  }

  void removeItem(const std::string& id) {
    entity::Item record;
    record.itemId = id;
    db_->itemDao().deleteOne(record);
  }

  TempDatabaseFolder folder_;
  std::shared_ptr<PosDatabase> db_;
  // The engine's own lookups: the business logic over the fixture database.
  OrderLookups& lookups_ = OrderLookups::standard();

 private:
  std::shared_ptr<PosDatabase> previousDatabase_;
  int previousPlaces_;
  int previousMode_;
  std::string previousRegion_;
};

}  // namespace pelmo::testing
