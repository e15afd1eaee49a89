// Access object of the sale headers `SL1_SLS_HIS` and of the view of their business days.
//
// Holds insert, update and delete. Every query reads whole rows; a header whose
// `CNCL_TP_CD` is NULL reads back with an empty cancelTypeCode, as a new header has one.
// Period bounds are "yyyyMMddHHmmssSSS" texts compared as texts, both included.
// Engine thread only; SQLite failures and wrong stored types (SqliteError naming the column)
// reach the caller unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SalesHistory.h"
#include "Database/Entity/SalesHistoryDate.h"

namespace pelmo::dao {

class SalesHistoryDao : public AbstractDao<entity::SalesHistory> {
 public:
  using SalesHistory = entity::SalesHistory;

  SalesHistoryDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  // The sale of a business day and sale number; none when not stored.
  std::optional<SalesHistory> findByKey(const std::string& commonDate,
                                        std::int64_t saleSerialNumber);
  std::optional<SalesHistory> findById(const std::string& id);
  std::vector<SalesHistory> findAllByDate(const std::string& commonDate);
  // How many sales a business day holds, and whether it holds a sale number.
  std::int64_t countByDate(const std::string& commonDate);
  bool existsByKey(const std::string& commonDate, std::int64_t saleSerialNumber);
  // The day's highest sale number; none on a day without numbered sales.
  std::optional<std::int64_t> findHighestSerialNumberByDate(const std::string& commonDate);
  // The refund sales that point to a sale; the empty text matches only empty links.
  std::vector<SalesHistory> findByCancelLinkId(const std::string& cancelLink);
  std::vector<SalesHistory> findAllByCreationDate(const std::string& from, const std::string& to);
  // As findAllByCreationDate, without the refund and void sales (negative or unset total).
  std::vector<SalesHistory> findAllByCreationDateNotCancel(const std::string& from,
                                                           const std::string& to);
  // The distinct business days that have sales.
  std::vector<entity::SalesHistoryDate> findAllDate();
  // Not yet uploaded (flag NULL or 0), newest registration first, unregistered last.
  std::vector<SalesHistory> findAllNotSynced();
  // Uploaded (flag exactly 1).
  std::vector<SalesHistory> findAllSynced();

 private:
  static std::vector<SalesHistory> normalized(std::vector<SalesHistory> sales);
  static std::optional<SalesHistory> normalized(std::optional<SalesHistory> sale);
};

}  // namespace pelmo::dao
