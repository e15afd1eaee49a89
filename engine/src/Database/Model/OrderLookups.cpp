/*
 * The engine's standard OrderLookups: each call forwards to a business-logic singleton or a DAO,
 * and standard() hands out one instance shared by the whole process.
 */
#include "Database/Model/OrderLookups.h"

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/ItemBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/Dao/SalesAccountHistoryDao.h"

namespace pelmo {
namespace {

class PosOrderLookups final : public OrderLookups {
 public:
  std::optional<entity::Item> getItemById(const std::string& itemId) override {
    return ItemBL::instance().getItemById(itemId);
  }

  std::optional<entity::BasicDataItem> getBasicDataItemById(const std::string& codeName) override {
    return BasBL::instance().getBasicDataItemById(codeName);
  }

  bool getIsTaxFree() override { return OperationBL::instance().getIsTaxFree(); }

  std::string getCurrencyName() override {
    return OperationBL::instance().getCurrencyName().value_or("");
  }

  std::vector<entity::SalesAccountHistory> getOrderSalesAccountHistoryList(
      const std::string& commonDate, std::int64_t commonSerialNumber) override {
    // Only approval types "1", "3", "6" and "11" are fetched; the other types never reach the
    // check.
    return BaseBL::saleACDao().findAllBySaleInAppTypes(commonDate, commonSerialNumber,
                                                       {"1", "3", "6", "11"});
  }

  // Before the first culture set-up the term map is not there at all, which fails the same
  // way a missing term does.
  std::optional<std::string> lang(int termNumber) override {
    const BaseBL::TermMap& terms = BaseBL::lang();
    auto found = terms.find(termNumber);
    // A missing term gives none rather than an exception.
    if (found == terms.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace

OrderLookups& OrderLookups::standard() {
  // A function-local static, built on first call and shared for the process's lifetime; it holds
  // no fields.
  static PosOrderLookups lookups;
  return lookups;
}

}  // namespace pelmo
