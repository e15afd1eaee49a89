/*
 * Implements the sale header's id, its update and the loads of its items, discounts and payment
 * lines, each looked up by business day and sale number through posDatabaseSlot.
 */
#include "Database/Entity/SalesHistory.h"

#include <stdexcept>

#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryDiscountDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"

namespace pelmo::entity {

namespace {

void requireKey(const SalesHistory& sale, const char* operation) {
  if (!sale.commonDate || !sale.saleSerialNumber)
    throw std::invalid_argument(std::string("SalesHistory::") + operation +
                                " needs commonDate and saleSerialNumber");
}

}  // namespace

void SalesHistory::createId() {
  requireKey(*this, "createId");
  // Sale 7 on day D gives "D_0007"; a sale number past four digits is kept whole.
  id = RecordId::join(*commonDate, RecordId::padded(*saleSerialNumber, 4));
}

void SalesHistory::update() const {
  posDatabaseSlot.get().salesHistoryDao().updateOne(*this);
}

std::vector<SalesHistoryItem> SalesHistory::getSaleItems() const {
  // The DAO is fetched before the key check, so an unopened database throws DatabaseNotOpen even
  // for a header without a key; the two loads below keep the same order.
  auto& items = posDatabaseSlot.get().salesHistoryItemDao();
  requireKey(*this, "getSaleItems");
  return items.findAllBySale(*commonDate, *saleSerialNumber);
}

std::vector<SalesHistoryDiscount> SalesHistory::getSaleDiscounts() const {
  auto& discounts = posDatabaseSlot.get().salesHistoryDiscountDao();
  requireKey(*this, "getSaleDiscounts");
  return discounts.findAllBySale(*commonDate, *saleSerialNumber);
}

std::vector<SalesAccountHistory> SalesHistory::getSaleACs() const {
  auto& payments = posDatabaseSlot.get().salesAccountHistoryDao();
  requireKey(*this, "getSaleACs");
  return payments.findAllBySale(*commonDate, *saleSerialNumber);
}

}  // namespace pelmo::entity
