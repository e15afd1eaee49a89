// Access object of `OD1_ODR_HIS_DEL`, the markers of orders that left the order tables: the
// single shared insert (insert or replace) and update (by `ID`, abort), no delete (a marker is
// never removed), and the queries of the order logic and the deletion upload.
//
// A marker is keyed by its order's id: a write of a marker without an id (one in a list
// included) is refused with std::invalid_argument before anything is written. Engine thread only;
// SQLite failures pass through as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/OrderHistoryDeletion.h"

namespace pelmo::dao {

class OrderHistoryDeletionDao : public AbstractDao<entity::OrderHistoryDeletion> {
 public:
  using Marker = entity::OrderHistoryDeletion;

  OrderHistoryDeletionDao(std::shared_ptr<sqlite::Connection> database,
                          const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true}, changes) {}

  void insertOne(const Marker& marker) {
    requireId(marker);
    AbstractDao::insertOne(marker);
  }
  void updateOne(const Marker& marker) {
    requireId(marker);
    AbstractDao::updateOne(marker);
  }
  void insertAll(std::span<const Marker> markers) {
    for (const Marker& marker : markers) requireId(marker);
    AbstractDao::insertAll(markers);
  }
  void updateAll(std::span<const Marker> markers) {
    for (const Marker& marker : markers) requireId(marker);
    AbstractDao::updateAll(markers);
  }

  std::optional<Marker> findById(const std::string& id) {
    return querySingle("SELECT * FROM OD1_ODR_HIS_DEL WHERE ID = ?1", id);
  }
  std::vector<Marker> findAllNotSynced() {
    return queryList("SELECT * FROM OD1_ODR_HIS_DEL WHERE SYNCD_YN = 0");
  }

 private:
  static void requireId(const Marker& marker) {
    if (marker.id.empty())
      throw std::invalid_argument("An order deletion marker needs the order's id");
  }
};

}  // namespace pelmo::dao
