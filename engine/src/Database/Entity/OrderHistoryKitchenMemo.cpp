/*
 * Builds kitchen memo ids and stamps memo rows; a memo's id extends its line's id with the memo
 * serial.
 */
#include "Database/Entity/OrderHistoryKitchenMemo.h"

#include "Database/Entity/IdParts.h"

namespace pelmo::entity {

void OrderHistoryKitchenMemo::createId() {
  const std::string& date = ids::required(commonDate, "A kitchen memo", "its business date");
  std::int64_t line = ids::required(itemSerialNumber, "A kitchen memo", "its line serial");
  std::int64_t memo = ids::required(kitchenMemoSerialNumber, "A kitchen memo", "its memo serial");
  id = RecordId::join(date, ids::text(commonSerialNumber), ids::fiveDigits(line),
                      ids::fiveDigits(memo));
}

void OrderHistoryKitchenMemo::updateTime() {
  entity::updateTime(*this);
}

}  // namespace pelmo::entity
