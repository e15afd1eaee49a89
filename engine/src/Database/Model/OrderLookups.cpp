#include "Database/Model/OrderLookups.h"

#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Util/ProcessValues.h"

namespace pelmo {
namespace {

class PosOrderLookups final : public OrderLookups {
 public:
  std::optional<entity::Item> getItemById(const std::string& itemId) override {
    return posDatabaseSlot.get().itemDao().findById(itemId);
  }

  std::optional<entity::BasicDataItem> getBasicDataItemById(const std::string& codeName) override {
    return posDatabaseSlot.get().basicDataItemDao().findByBasicDataItemCodeName(codeName);
  }

  bool getIsTaxFree() override {
    std::vector<entity::Store> stores = posDatabaseSlot.get().storeDao().findAll();
    return !stores.empty() && stores.front().taxSectionCode == "00";
  }

  std::string getCurrencyName() override {
    PosDatabase& db = posDatabaseSlot.get();
    std::string code = "KR";
    if (auto terminal = db.storeTerminalDao().findById(currentStoreTerminalId);
        terminal && terminal->currencyCode && !terminal->currencyCode->empty())
      code = *terminal->currencyCode;
    auto entry =
        db.basicDataItemDao().findByBasicDataItemCodeNameAndBasicDataCodeName("CLI_CUR_CD", code);
    return entry ? entry->basicDataItemName.value_or("") : "";
  }

  std::vector<entity::SalesAccountHistory> getOrderSalesAccountHistoryList(
      const std::string& commonDate, std::int64_t commonSerialNumber) override {
    return posDatabaseSlot.get().salesAccountHistoryDao().findAllBySaleInAppTypes(
        commonDate, commonSerialNumber, {"1", "3", "6", "11"});
  }

  std::optional<std::string> lang(int) override { return std::nullopt; }
};

}  // namespace

OrderLookups& OrderLookups::standard() {
  static PosOrderLookups lookups;
  return lookups;
}

}  // namespace pelmo
