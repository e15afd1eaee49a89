// What the tax calculation and the order check read of the rest of the engine: the item
// master, the store's code tables, the store's tax section, the terminal's currency name,
// the payment lines recorded against an open order and the terminal's term map.
//
// `standard()` is the process-wide implementation over the open POS database and the
// business-logic singletons; it reads the database slot at every call, keeps nothing, and
// lets every failure (DatabaseNotOpen, SqliteError, a missing argument) reach the caller.
// Tests and callers may hand their own implementation to a calculator or a check; it must
// outlive them. Engine thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/BasicDataItem.h"
#include "Database/Entity/Item.h"
#include "Database/Entity/SalesAccountHistory.h"

namespace pelmo {

class OrderLookups {
 public:
  virtual ~OrderLookups() = default;

  // The item of that id, none when it is no longer there.
  virtual std::optional<entity::Item> getItemById(const std::string& itemId) = 0;
  // The code-table entry whose code name is `codeName`, none when there is none.
  virtual std::optional<entity::BasicDataItem> getBasicDataItemById(
      const std::string& codeName) = 0;
  // Whether the store's tax section code is "00".
  virtual bool getIsTaxFree() = 0;
  // The name of the terminal's currency ("KRW" for the won), empty when unknown.
  virtual std::string getCurrencyName() = 0;
  // The payment lines recorded against the open order (approval types "1", "3", "6", "11").
  virtual std::vector<entity::SalesAccountHistory> getOrderSalesAccountHistoryList(
      const std::string& commonDate, std::int64_t commonSerialNumber) = 0;
  // The text of a UI term in the terminal language, none when the term map has no entry.
  virtual std::optional<std::string> lang(int termNumber) = 0;

  static OrderLookups& standard();
};

}  // namespace pelmo
