/*
 * Stamps discount rows and renders them as text for the debug log, turning each optional field
 * into its value or "null".
 */
#include "Database/Entity/OrderHistoryDiscount.h"

#include <charconv>

#include "Database/Entity/RecordConventions.h"

namespace pelmo::entity {

namespace {

std::string shown(const std::optional<std::string>& field) {
  return field ? *field : "null";
}
std::string shown(const std::optional<std::int64_t>& field) {
  return field ? std::to_string(*field) : "null";
}
// The shortest decimal text that reads back as the same number ("10", "0.1").
std::string shown(const std::optional<double>& field) {
  if (!field) return "null";
  // The shortest form of a double fits in 32 chars; `end` marks where the written digits stop.
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, *field).ptr;
  return std::string(buffer, end);
}

}  // namespace

void OrderHistoryDiscount::updateTime() {
  entity::updateTime(*this);
}

// Only the key and discount columns are listed; the audit columns are left out. A rate of 0 prints
// as "0" and 1500.5 as "1500.5".
std::string OrderHistoryDiscount::toString() const {
  return "OrderHistoryDiscount{ID: " + shown(id) + ", COM_DT: " + shown(commonDate) +
         ", COM_SNO: " + shown(commonSerialNumber) + ", DC_SNO: " + shown(discountSerialNumber) +
         ", DC_SEC_CD: " + shown(discountSectionCode) + ", DC_RATE: " + shown(discountRate) +
         ", DC_AMT: " + shown(discountAmount) + ", DC_NAME: " + shown(discountName) +
         ", ITM_ID: " + shown(itemId) + " }";
}

}  // namespace pelmo::entity
