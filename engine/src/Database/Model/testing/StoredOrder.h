// Test support: builds order lines and stores an order (header, lines, discounts, kitchen
// memos) in the fixture database, as the order logic would have left it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/OrderHistoryDao.h"
#include "Database/Dao/OrderHistoryDiscountDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/OrderHistoryKitchenMemoDao.h"
#include "Database/Entity/OrderHistory.h"
#include "Database/PosDatabase.h"

namespace pelmo::testing {

// Builds a line that is not yet stored. Only its item, price, quantity and option are set;
// storeOrder adds the order keys and the line number.
inline std::shared_ptr<entity::OrderHistoryItem> orderLine(
    const std::string& itemId, double price, double quantity,
    std::optional<std::string> option = std::nullopt) {
  auto line = std::make_shared<entity::OrderHistoryItem>();
  line->itemId = itemId;
  line->price = price;
  line->quantity = quantity;
  // An absent option becomes "000". A string passed explicitly, even an empty one, is kept.
  line->orderOptionCode = option ? std::move(option) : std::optional<std::string>("000");
  return line;
}

// Stores the order "D1_<serial>" with its lines numbered from 1 and returns its header.
inline std::shared_ptr<entity::OrderHistory> storeOrder(
    PosDatabase& db, std::int64_t serial, const std::vector<entity::OrderHistoryItem>& lines,
    const std::vector<entity::OrderHistoryDiscount>& discounts = {}) {
  auto header = std::make_shared<entity::OrderHistory>();
  header->commonDate = "D1";
  header->commonSerialNumber = serial;
  // createId runs only after the date and serial are assigned, so the id is built from them.
  header->createId();
  db.orderHistoryDao().insertOne(*header);
  std::int64_t number = 0;
  for (entity::OrderHistoryItem line : lines) {
    line.commonDate = "D1";
    line.commonSerialNumber = serial;
    line.itemSerialNumber = ++number;
    line.createId();
    db.orderHistoryItemDao().insertOne(line);
  }
  std::int64_t position = 0;
  for (entity::OrderHistoryDiscount discount : discounts) {
    discount.commonDate = "D1";
    discount.commonSerialNumber = serial;
    // Discount serials start at 0, while the id uses the count after the increment. For serial 7
    // with two discounts that gives serials 0 and 1 with ids "D1_7_1" and "D1_7_2".
    discount.discountSerialNumber = position++;
    discount.id = "D1_" + std::to_string(serial) + "_" + std::to_string(position);
    db.orderHistoryDiscountDao().insertOne(discount);
  }
  return header;
}

// line must be an itemSerialNumber given by storeOrder, counting from 1, for the memo to belong to
// a stored line.
inline void storeMemo(PosDatabase& db, std::int64_t serial, std::int64_t line,
                      const std::string& text, std::int64_t memoSerial = 0) {
  entity::OrderHistoryKitchenMemo memo;
  memo.commonDate = "D1";
  memo.commonSerialNumber = serial;
  memo.itemSerialNumber = line;
  memo.kitchenMemoSerialNumber = memoSerial;
  memo.kitchenMemo = text;
  memo.createId();
  db.orderHistoryKitchenMemoDao().insertOne(memo);
}

}  // namespace pelmo::testing
