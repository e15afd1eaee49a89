// The change side of the order check: what changed between the lines as last stored and
// the lines being edited, for the kitchen ticket and the lines' memos.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "Database/Model/OrderCheck.h"
#include "Database/Util/Decimal.h"
#include "Util/TLog.h"
#include "pelmo/ApiException.h"

namespace pelmo {
namespace {

constexpr std::string_view kTag = "OrderCheck";

// A line counts as cancelled only through its option code; a cancelled current line counts as gone
// in the change list, and a cancelled addition is left out.
bool isCancelled(const OrderCheck::Line& line) {
  return line.orderOptionCode == OrderCheck::Line::kStornoLine;
}

// Counting has a side effect: a line without a memo list gets an empty one, so after a comparison
// both compared lines carry a list.
std::size_t memoCount(OrderCheck::Line& line) {
  if (!line.orderHistoryKitchenMemoList) line.orderHistoryKitchenMemoList.emplace();
  return line.orderHistoryKitchenMemoList->size();
}

// Only stored lines must carry a quantity; at each caller a current line without one counts as 0.
double requiredQuantity(const OrderCheck::Line& line) {
  if (!line.quantity) throw std::invalid_argument("A stored order line has no quantity");
  return *line.quantity;
}

// Changes go out as clones so that their quantities leave the check's lines untouched; the tests
// show a clone's previousOrderHistoryItem pointing at the line it was cloned from.
OrderCheck::LinePtr copyWithQuantity(const OrderCheck::Line& source, double quantity) {
  auto copy = std::make_shared<OrderCheck::Line>(source.clone());
  copy->quantity = quantity;
  return copy;
}

// A value Decimal rejects is still logged, through std::to_string.
std::string number(double value) {
  try {
    return Decimal::fromDouble(value).toString();
  } catch (const std::exception&) {
    return std::to_string(value);
  }
}

}  // namespace

// Links only the positions both lists have; current lines past the stored list's end keep their
// old link. The link is a raw pointer, valid while oldOrderHistoryItems holds its line.
void OrderCheck::setOldOrderHistoryItems(std::vector<LinePtr> lines) {
  oldOrderHistoryItems = std::move(lines);
  const std::size_t both = std::min(oldOrderHistoryItems.size(), currentOrderItemList.size());
  for (std::size_t i = 0; i < both; ++i)
    currentOrderItemList[i]->previousOrderHistoryItem = oldOrderHistoryItems[i].get();
}

// Compares by position, so reordered lines count as changed; a quantity present on one side only
// also differs, since the optionals themselves are compared.
bool OrderCheck::checkChangedOrderItemInList() {
  if (oldOrderHistoryItems.size() != currentOrderItemList.size()) return true;
  for (std::size_t i = 0; i < oldOrderHistoryItems.size(); ++i) {
    Line& previous = *oldOrderHistoryItems[i];
    Line& current = *currentOrderItemList[i];
    if (!isCancelled(previous) && isCancelled(current)) return true;
    if (previous.quantity != current.quantity) return true;
    if (previous.supplyAmount.value_or(0) != current.supplyAmount.value_or(0)) return true;
    if (memoCount(previous) != memoCount(current)) return true;
  }
  return false;
}

// Matches current lines to stored ones through previousOrderHistoryItem rather than by position;
// results for stored lines come first in stored order, then the unmatched current lines in their
// order.
std::vector<OrderCheck::LinePtr> OrderCheck::getChangedOrderItems() {
  std::vector<LinePtr> remaining = currentOrderItemList;
  std::vector<LinePtr> changes;
  for (const LinePtr& previousPtr : oldOrderHistoryItems) {
    Line& previous = *previousPtr;
    auto found = std::find_if(remaining.begin(), remaining.end(), [&](const LinePtr& line) {
      return line->previousOrderHistoryItem == &previous;
    });
    // No current line points at this stored line, so it was removed and its whole quantity goes
    // back negated.
    if (found == remaining.end()) {
      changes.push_back(copyWithQuantity(previous, -requiredQuantity(previous)));
      continue;
    }
    Line& current = **found;
    if (isCancelled(current)) {
      if (!isCancelled(previous))
        changes.push_back(copyWithQuantity(previous, -requiredQuantity(previous)));
    } else {
      const double before = requiredQuantity(previous);
      const double now = current.quantity.value_or(0);
      // The difference goes through Decimal to avoid binary residue; a changed memo count alone
      // still yields a line, with a difference of 0.
      if (now != before || memoCount(current) != memoCount(previous))
        changes.push_back(copyWithQuantity(
            current, (Decimal::fromDouble(now) - Decimal::fromDouble(before)).toDouble()));
    }
    // Erasing the match lets each current line match once and leaves only the unmatched ones as
    // additions.
    remaining.erase(found);
  }
  // Additions are the check's own shared lines, not copies.
  for (const LinePtr& line : remaining)
    if (!isCancelled(*line)) changes.push_back(line);

  if (changes.empty()) return changes;
  TLog::d(kTag, "[[[[[ ORDER HISTORY : 변경 내역 ]]]]]");
  for (const LinePtr& change : changes)
    TLog::d(kTag, change->itemName.value_or("null") +
                      ": count=" + number(change->quantity.value_or(0)) +
                      " amount=" + number(change->supplyAmount.value_or(0)));
  TLog::d(kTag, "-------------------------------------");
  return changes;
}

// Compares by position. The term is fetched only at the first changed position, so an unchanged
// order needs none and a missing term fails before any memo is added.
void OrderCheck::addMemoAboutChangedList() {
  std::optional<std::string> heading;
  const std::size_t both = std::min(oldOrderHistoryItems.size(), currentOrderItemList.size());
  for (std::size_t i = 0; i < both; ++i) {
    Line& previous = *oldOrderHistoryItems[i];
    Line& current = *currentOrderItemList[i];
    const double before = requiredQuantity(previous);
    const double now = current.quantity.value_or(0);
    if (before == now) continue;
    if (!heading) {
      heading = lookups_->lang(kQuantityChangeTerm);
      if (!heading)
        throw ApiException(500, "The term " + std::to_string(kQuantityChangeTerm) +
                                    " for a kitchen memo is missing");
    }
    std::ostringstream memoText;
    // Quantities are truncated toward zero: 2.9 changed to 1.2 reads "2->1" after the heading.
    memoText << *heading << ": " << static_cast<std::int64_t>(std::trunc(before)) << "->"
             << static_cast<std::int64_t>(std::trunc(now));
    entity::OrderHistoryKitchenMemo memo;
    memo.commonDate = previous.commonDate;
    memo.commonSerialNumber = previous.commonSerialNumber;
    memo.itemSerialNumber = previous.itemSerialNumber;
    // The memo is keyed to the stored line and numbered after its memos: a stored line with two
    // memos gives serial 2.
    memo.kitchenMemoSerialNumber = static_cast<std::int64_t>(memoCount(previous));
    memo.kitchenMemoId = std::string(kQuantityChangeMemoId);
    memo.kitchenMemo = memoText.str();
    if (!current.orderHistoryKitchenMemoList) current.orderHistoryKitchenMemoList.emplace();
    current.orderHistoryKitchenMemoList->push_back(std::move(memo));
  }
}

}  // namespace pelmo
