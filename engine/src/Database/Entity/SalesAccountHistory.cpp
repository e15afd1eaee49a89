/*
 * Implements the payment line's id builders, its update, its details lookup and its approval date
 * setters. The id operations check all three key parts first and throw before touching any field;
 * the database operations go through posDatabaseSlot.
 */
#include "Database/Entity/SalesAccountHistory.h"

#include <stdexcept>

#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Util/CommonUtil.h"

namespace pelmo::entity {

namespace {

void requireKey(const SalesAccountHistory& payment, const char* operation) {
  if (!payment.commonDate || !payment.saleSerialNumber || !payment.salesAccountSerialNumber)
    throw std::invalid_argument(std::string("SalesAccountHistory::") + operation +
                                " needs commonDate, saleSerialNumber and "
                                "salesAccountSerialNumber");
}

// Keeps any non-empty text, even one of blanks only, and otherwise stamps the current local time
// to the second.
std::string nowOr(std::optional<std::string> text) {
  if (text && !text->empty()) return std::move(*text);
  return CommonUtil::convertDateFormSeconds(Clock::current().now());
}

}  // namespace

void SalesAccountHistory::createId() {
  requireKey(*this, "createId");
  id = RecordId::join(*commonDate, RecordId::padded(*saleSerialNumber, 4),
                      RecordId::padded(*salesAccountSerialNumber, 5));
}

// Unpadded, unlike createId: sale 101 and payment 1 on day D give "D_101_1", while the id is
// "D_0101_00001".
std::string SalesAccountHistory::getComplexId() const {
  requireKey(*this, "getComplexId");
  return RecordId::join(*commonDate, std::to_string(*saleSerialNumber),
                        std::to_string(*salesAccountSerialNumber));
}

void SalesAccountHistory::update() const {
  posDatabaseSlot.get().salesAccountHistoryDao().updateOne(*this);
}

std::optional<SalesAccountHistoryDetails> SalesAccountHistory::getSaleACDetail() const {
  // The slot is read before the id check, so with no database open DatabaseNotOpen wins over the
  // missing-id error.
  auto& details = posDatabaseSlot.get().salesAccountHistoryDetailsDao();
  if (!id) throw std::invalid_argument("SalesAccountHistory::getSaleACDetail needs an id");
  return details.findById(*id);
}

void SalesAccountHistory::setApprovalDate(std::optional<std::string> text) {
  approvalDate = nowOr(std::move(text));
}

void SalesAccountHistory::setApprovalDatePrimaryPattern(std::optional<std::string> text) {
  approvalDatePrimaryPattern = nowOr(std::move(text));
}

}  // namespace pelmo::entity
