// Helpers shared by the sources of the sales logic; not for other callers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Database/Dao/SalesHistoryDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"

namespace pelmo::sale_detail {

inline constexpr std::string_view kTag = "SaleBL";
inline const std::string kDeleted = "99";

inline sqlite::Connection& connection() {
  return posDatabaseSlot.get().database();
}

// `wanted` when no stored row of the key holds it, else the number after the key's highest.
inline std::int64_t freeNumber(std::int64_t wanted, const std::vector<std::int64_t>& taken) {
  if (std::find(taken.begin(), taken.end(), wanted) == taken.end()) return wanted;
  return *std::max_element(taken.begin(), taken.end()) + 1;
}

// The sale header of a key, when there is one, goes with the next upload again.
inline void markSaleNotUploaded(const std::optional<std::string>& day,
                                const std::optional<std::int64_t>& sale) {
  if (!day || !sale) return;
  auto& sales = posDatabaseSlot.get().salesHistoryDao();
  if (auto header = sales.findByKey(*day, *sale)) {
    header->synchronizedYn = false;
    sales.updateOne(*header);
  }
}

}  // namespace pelmo::sale_detail
