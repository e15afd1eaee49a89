/*
 * Reads and writes the sales account rows of SL1_SLS_ACC_HIS. Every write method shown passes its
 * record or list through CardDataMask::scrubbed before the base insert or update. The queries look
 * rows up by sale, receipt number, approval type, payment section, check link, date range or
 * upload state. Most queries leave out rows whose STAT_CD is "99", and list arguments fill the
 * "(?*)" places.
 */
#include "Database/Dao/SalesAccountHistoryDao.h"

#include <chrono>

#include "Database/Util/CardDataMask.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"

namespace pelmo::dao {

using entity::SalesAccountHistory;

void SalesAccountHistoryDao::insertOne(const SalesAccountHistory& record) {
  // The base class receives only the scrubbed copy, not the caller's record.
  AbstractDao::insertOne(CardDataMask::scrubbed(record));
}

void SalesAccountHistoryDao::insertNew(const SalesAccountHistory& record) {
  AbstractDao::insertNew(CardDataMask::scrubbed(record));
}

void SalesAccountHistoryDao::updateOne(const SalesAccountHistory& record) {
  AbstractDao::updateOne(CardDataMask::scrubbed(record));
}

void SalesAccountHistoryDao::insertAll(std::span<const SalesAccountHistory> records) {
  AbstractDao::insertAll(CardDataMask::scrubbed(records));
}

void SalesAccountHistoryDao::updateAll(std::span<const SalesAccountHistory> records) {
  AbstractDao::updateAll(CardDataMask::scrubbed(records));
}

std::optional<SalesAccountHistory> SalesAccountHistoryDao::findById(const std::string& id) {
  return querySingle("SELECT * FROM SL1_SLS_ACC_HIS WHERE ID = ?1", id);
}

std::optional<SalesAccountHistory> SalesAccountHistoryDao::findByKey(
    const std::string& commonDate, std::int64_t saleSerialNumber,
    std::int64_t salesAccountSerialNumber) {
  // The business day, sale serial and account serial together pick one row of one sale; the result
  // is none when no row matches.
  return querySingle(
      "SELECT * FROM SL1_SLS_ACC_HIS WHERE COM_DT = ?1 AND SL_SNO = ?2 AND SLS_ACC_SNO = ?3",
      commonDate, saleSerialNumber, salesAccountSerialNumber);
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllBySale(
    const std::string& commonDate, std::int64_t saleSerialNumber) {
  return queryList("SELECT * FROM SL1_SLS_ACC_HIS WHERE COM_DT = ?1 AND SL_SNO = ?2", commonDate,
                   saleSerialNumber);
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllBySaleOrderByReceiptNo(
    const std::string& commonDate, std::int64_t saleSerialNumber) {
  // Rows without a receipt number are left out; the rest come highest receipt number first.
  return queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS WHERE COM_DT = ?1 AND SL_SNO = ?2 AND RECPT_NO IS NOT NULL "
      "ORDER BY RECPT_NO DESC",
      commonDate, saleSerialNumber);
}

std::string SalesAccountHistoryDao::escapeLike(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Example: "10%_a" becomes "10\%\_a", so under ESCAPE '\' the pattern matches those characters
  // literally.
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllByReceiptNo(std::string_view text) {
  // A part-of match: the escaped text between two "%" finds every receipt number that contains it
  // anywhere, ordered by APRVL_DT_PRI_PTN descending.
  return queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS WHERE RECPT_NO LIKE ?1 ESCAPE '\\' AND STAT_CD <> \"99\" "
      "ORDER BY APRVL_DT_PRI_PTN DESC",
      "%" + escapeLike(text) + "%");
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllByExactReceiptNo(
    const std::string& receiptNo) {
  auto lines = queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS WHERE RECPT_NO = ?1 AND STAT_CD <> \"99\" "
      "ORDER BY APRVL_DT_PRI_PTN DESC",
      receiptNo);
  // All rows must belong to one sale (the same business day and sale serial), or
  // AmbiguousReceiptNumber is thrown. An empty result skips the loop, so front() is never called
  // on it.
  for (const SalesAccountHistory& line : lines)
    if (line.commonDate != lines.front().commonDate ||
        line.saleSerialNumber != lines.front().saleSerialNumber)
      throw AmbiguousReceiptNumber("Receipt number '" + receiptNo +
                                   "' belongs to more than one sale");
  return lines;
}

bool SalesAccountHistoryDao::existsReceiptNoOnDate(const std::string& commonDate,
                                                   const std::string& receiptNo) {
  auto statement = database().prepare(
      "SELECT 1 FROM SL1_SLS_ACC_HIS WHERE COM_DT = ?1 AND RECPT_NO = ?2 LIMIT 1");
  statement->bindText(1, commonDate);
  statement->bindText(2, receiptNo);
  // step() is true when a first row exists, and the LIMIT 1 makes it the only row read.
  return statement->step();
}

bool SalesAccountHistoryDao::existsByApprovalTransactionNo(const std::string& number) {
  auto statement =
      database().prepare("SELECT 1 FROM SL1_SLS_ACC_HIS WHERE APRVL_TRANS_NO = ?1 LIMIT 1");
  statement->bindText(1, number);
  return statement->step();
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllBySaleNotInAppTypes(
    const std::string& commonDate, std::int64_t saleSerialNumber, const Codes& approvalTypes) {
  return queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS WHERE COM_DT = ?1 AND SL_SNO = ?2 AND APRVL_TP_CD NOT IN "
      "(?*) AND STAT_CD <> \"99\"",
      commonDate, saleSerialNumber, approvalTypes);
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllBySaleInAppTypes(
    const std::string& commonDate, std::int64_t saleSerialNumber, const Codes& approvalTypes) {
  // The result is remembered per business day, sale serial and list of types until the connection
  // next changes data. Only rows with an empty CNCL_SNO count.
  return liveBySale_.get(database(), memoKey(commonDate, saleSerialNumber, approvalTypes), [&] {
    return queryList(
        "SELECT * FROM SL1_SLS_ACC_HIS WHERE COM_DT = ?1 AND SL_SNO = ?2 AND CNCL_SNO = \"\" AND "
        "APRVL_TP_CD IN (?*) AND STAT_CD <> \"99\"",
        commonDate, saleSerialNumber, approvalTypes);
  });
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllKeptOfCheckLink(
    const std::string& checkLink, const std::string& commonDate, std::int64_t saleSerialNumber,
    const Codes& notPaymentTypes) {
  // Finds the payment rows of other sales that share the check link. ?1 is the link, and ?2 and ?3
  // name the sale to leave out; IS lets a NULL day or serial compare. IFNULL keeps rows with a
  // NULL status, which the plain <> "99" tests elsewhere drop.
  return queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS p WHERE IFNULL(p.STAT_CD, '') <> '99' AND "
      "p.APRVL_TP_CD NOT IN (?*) AND NOT (p.COM_DT IS ?2 AND p.SL_SNO IS ?3) AND EXISTS "
      "(SELECT 1 FROM SL1_SLS_HIS s WHERE s.COM_DT = p.COM_DT AND s.SL_SNO = p.SL_SNO AND "
      "s.CHECK_LINK = ?1 AND IFNULL(s.STAT_CD, '') <> '99')",
      checkLink, commonDate, saleSerialNumber, notPaymentTypes);
}

std::vector<SalesAccountHistory>
SalesAccountHistoryDao::findAllBySaleNotInAppTypesOrderByApprovalDate(const std::string& commonDate,
                                                                      std::int64_t saleSerialNumber,
                                                                      const Codes& approvalTypes) {
  return queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS WHERE COM_DT = ?1 AND SL_SNO = ?2 AND APRVL_TP_CD NOT IN "
      "(?*) AND STAT_CD <> \"99\" ORDER BY APRVL_DT_PRI_PTN DESC",
      commonDate, saleSerialNumber, approvalTypes);
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllSoldByPaymentSection(
    const std::string& paymentSectionCode, const std::string& commonDate,
    const Codes& approvalTypes) {
  // NOT_IN_SLS_YN <> 1 and SPLY_VAL IS NOT NULL also drop the rows where those columns are NULL.
  return queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS WHERE PAY_SEC_CD = ?1 AND COM_DT = ?2 AND SPLY_VAL IS NOT "
      "NULL AND APRVL_TP_CD NOT IN (?*) AND NOT_IN_SLS_YN <> 1 AND STAT_CD <> \"99\"",
      paymentSectionCode, commonDate, approvalTypes);
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllByCreationDate(
    const std::string& from, const std::string& to, const Codes& approvalTypes) {
  return queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS WHERE FRST_REG_DTTM >= ?1 AND FRST_REG_DTTM <= ?2 AND "
      "APRVL_TP_CD NOT IN (?*) AND STAT_CD <> \"99\"",
      from, to, approvalTypes);
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllBetween(
    const Codes& paymentSections, const std::string& from, const std::string& to) {
  // ?1 and ?2 are from and to even though the list comes first in the call, because the list
  // expansion numbers list places after the other parameters. Both bounds are inclusive.
  return queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS WHERE PAY_SEC_CD IN (?*) AND LAST_REV_DTTM >= ?1 AND "
      "LAST_REV_DTTM <= ?2 AND STAT_CD <> \"99\"",
      paymentSections, from, to);
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllOfToday(
    const Codes& paymentSections) {
  const LocalDateTime now = Clock::current().now();
  const auto today = std::chrono::floor<std::chrono::days>(now);
  // floor to days takes the current local time back to midnight of today. So at any hour of day D,
  // from is D's date text + "0000000" and to is the date text of D + 1 + "0000000".
  const std::string from = CommonUtil::convertDateFormDateOnly(today) + "0000000";
  const std::string to =
      CommonUtil::convertDateFormDateOnly(today + std::chrono::days(1)) + "0000000";
  return findAllBetween(paymentSections, from, to);
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllNotSynced() {
  // Rows whose SYNCD_YN is NULL also count as not uploaded and come newest creation first;
  // findAllSynced takes only SYNCD_YN = 1.
  return queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS WHERE SYNCD_YN IS NULL OR SYNCD_YN = 0 ORDER BY "
      "FRST_REG_DTTM DESC");
}

std::vector<SalesAccountHistory> SalesAccountHistoryDao::findAllSynced() {
  return queryList("SELECT * FROM SL1_SLS_ACC_HIS WHERE SYNCD_YN = 1");
}

}  // namespace pelmo::dao
