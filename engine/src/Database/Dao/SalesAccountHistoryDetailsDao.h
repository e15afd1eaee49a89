// Access object of the payment details `SL1_SLS_ACC_HIS_DTL` (a payment line's free-form
// data, the terminal's answer among it; same ID and key as its line): insert, update and
// delete (the delete only by the download's batch), and the lookups of a line's details
// and of the upload. None of the queries tests the state code.
//
// Every write first scrubs the card data out of the record (CardDataMask). Engine thread
// only; SQLite failures and wrong stored types (SqliteError naming the column) reach the
// caller unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SalesAccountHistoryDetails.h"

namespace pelmo::dao {

class SalesAccountHistoryDetailsDao : public AbstractDao<entity::SalesAccountHistoryDetails> {
 public:
  using SalesAccountHistoryDetails = entity::SalesAccountHistoryDetails;

  SalesAccountHistoryDetailsDao(std::shared_ptr<sqlite::Connection> database,
                                const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  void insertOne(const SalesAccountHistoryDetails& record);
  void insertNew(const SalesAccountHistoryDetails& record);
  void updateOne(const SalesAccountHistoryDetails& record);
  void insertAll(std::span<const SalesAccountHistoryDetails> records);
  void updateAll(std::span<const SalesAccountHistoryDetails> records);
  // Details are given up by their state "99", never deleted alone.
  void deleteOne(const SalesAccountHistoryDetails&) = delete;

  // The details of a payment line, by the line's own id.
  std::optional<SalesAccountHistoryDetails> findById(const std::string& id);
  std::optional<SalesAccountHistoryDetails> findBySale(const std::string& commonDate,
                                                       std::int64_t saleSerialNumber,
                                                       std::int64_t salesAccountSerialNumber);
  // Not yet uploaded (flag NULL or 0), deleted rows included, newest registration first.
  std::vector<SalesAccountHistoryDetails> findAllNotSynced();
  std::vector<SalesAccountHistoryDetails> findAllSynced();
};

}  // namespace pelmo::dao
