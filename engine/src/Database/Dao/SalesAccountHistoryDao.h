// Access object of the payment lines `SL1_SLS_ACC_HIS`: insert, update and delete (the
// delete is only used by the download's batch), and the queries of the payment logic, the
// reports, receipts and the upload.
//
// Every write first scrubs the card data out of the record (CardDataMask), so no full card
// number reaches the table or the upload. Queries that test `STAT_CD <> "99"` also leave out
// lines whose state is NULL. Lists of approval types or payment sections are bound after the
// two fixed arguments (?3, ?4, ...); an empty list matches nothing after IN and everything
// after NOT IN. Receipt numbers are matched either exactly (to act on one sale) or as
// contained text (to list), never with the caller's text as a LIKE pattern.
//
// Engine thread only; SQLite failures and wrong stored types (SqliteError naming the column)
// reach the caller unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Dao/ReadMemo.h"
#include "Database/Entity/SalesAccountHistory.h"

namespace pelmo::dao {

// A receipt number that belongs to payment lines of more than one sale.
class AmbiguousReceiptNumber : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SalesAccountHistoryDao : public AbstractDao<entity::SalesAccountHistory> {
 public:
  using SalesAccountHistory = entity::SalesAccountHistory;
  using Codes = std::vector<std::string>;

  SalesAccountHistoryDao(std::shared_ptr<sqlite::Connection> database,
                         const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  // The shared writes, each on a scrubbed copy of the record.
  void insertOne(const SalesAccountHistory& record);
  void insertNew(const SalesAccountHistory& record);
  void updateOne(const SalesAccountHistory& record);
  void insertAll(std::span<const SalesAccountHistory> records);
  void updateAll(std::span<const SalesAccountHistory> records);
  // A line is given up by its state "99", never deleted alone.
  void deleteOne(const SalesAccountHistory&) = delete;

  std::optional<SalesAccountHistory> findById(const std::string& id);
  std::optional<SalesAccountHistory> findByKey(const std::string& commonDate,
                                               std::int64_t saleSerialNumber,
                                               std::int64_t salesAccountSerialNumber);
  // Every line of a sale or open order, deleted ones included.
  std::vector<SalesAccountHistory> findAllBySale(const std::string& commonDate,
                                                 std::int64_t saleSerialNumber);
  // The lines that have a receipt number, highest (as text) first, deleted ones included.
  std::vector<SalesAccountHistory> findAllBySaleOrderByReceiptNo(const std::string& commonDate,
                                                                 std::int64_t saleSerialNumber);
  // Listing: the live lines whose receipt number contains `text` (ASCII letters without regard
  // to case; "%", "_" and "\" in `text` are plain characters), latest approval first.
  std::vector<SalesAccountHistory> findAllByReceiptNo(std::string_view text);
  // Acting on one sale: the live lines whose receipt number is exactly `receiptNo`, latest
  // approval first; empty when none. Throws AmbiguousReceiptNumber when they belong to more
  // than one sale.
  std::vector<SalesAccountHistory> findAllByExactReceiptNo(const std::string& receiptNo);
  // Whether a line of the business day, in any state, holds the receipt number.
  bool existsReceiptNoOnDate(const std::string& commonDate, const std::string& receiptNo);
  // Whether a line, in any state, records the executor's transaction `number`.
  bool existsByApprovalTransactionNo(const std::string& number);
  std::vector<SalesAccountHistory> findAllBySaleNotInAppTypes(const std::string& commonDate,
                                                              std::int64_t saleSerialNumber,
                                                              const Codes& approvalTypes);
  // The live, not cancelled lines (`CNCL_SNO` the empty text) of the given approval types.
  std::vector<SalesAccountHistory> findAllBySaleInAppTypes(const std::string& commonDate,
                                                           std::int64_t saleSerialNumber,
                                                           const Codes& approvalTypes);
  // What the sales whose check link is `checkLink` still hold, line by line: every line not
  // given up ("99"; a NULL state counts as kept) of a sale not given up, whose approval type
  // is not one of `notPaymentTypes`. Approvals count whether voided or not, next to the
  // negative lines of their voids and refunds (a refund's lines stand under its refund sale,
  // which shares the check link), so the lines sum to what was received less what was given
  // back. The sale or order keyed (`commonDate`, `saleSerialNumber`) is left out.
  std::vector<SalesAccountHistory> findAllKeptOfCheckLink(const std::string& checkLink,
                                                          const std::string& commonDate,
                                                          std::int64_t saleSerialNumber,
                                                          const Codes& notPaymentTypes);
  std::vector<SalesAccountHistory> findAllNotCanceled(const std::string& commonDate,
                                                      std::int64_t saleSerialNumber,
                                                      const Codes& approvalTypes) {
    return findAllBySaleInAppTypes(commonDate, saleSerialNumber, approvalTypes);
  }
  std::vector<SalesAccountHistory> findAllBySaleNotInAppTypesOrderByApprovalDate(
      const std::string& commonDate, std::int64_t saleSerialNumber, const Codes& approvalTypes);
  // The live lines of a payment section and day that count as sold (supply value set, not
  // flagged out of sales: a NULL flag counts as out).
  std::vector<SalesAccountHistory> findAllSoldByPaymentSection(
      const std::string& paymentSectionCode, const std::string& commonDate,
      const Codes& approvalTypes);
  std::vector<SalesAccountHistory> findAllByCreationDate(const std::string& from,
                                                         const std::string& to,
                                                         const Codes& approvalTypes);
  // Live lines of the sections last revised within [from, to], compared as texts.
  std::vector<SalesAccountHistory> findAllBetween(const Codes& paymentSections,
                                                  const std::string& from, const std::string& to);
  // findAllBetween over today by Clock::current(): from today 00:00 up to, not including,
  // tomorrow 00:00 (the bounds are "yyyyMMdd" and seven zeros, which a stored 17-digit stamp
  // of that day sorts after).
  std::vector<SalesAccountHistory> findAllOfToday(const Codes& paymentSections);
  std::vector<SalesAccountHistory> findAllNotSynced();
  std::vector<SalesAccountHistory> findAllSynced();

  // `text` with "\", "%" and "_" escaped by "\" for a LIKE ... ESCAPE '\' pattern.
  static std::string escapeLike(std::string_view text);

 private:
  // A payment's flow asks for the live lines of its sale several times between writes.
  ReadMemo<std::vector<SalesAccountHistory>> liveBySale_;
};

}  // namespace pelmo::dao
