// Access object of `BI1_CSHR_BNK_HIS`, the cashier shifts: the shared writes (insert or
// replace, update by `ID` with abort, delete by `ID`; list insert and delete) and the queries of
// the cashier logic and the upload.
//
// Insert or replace also removes a stored row of another `ID` that holds the same business day,
// serial and drawer (the unique index): callers number a new shift after the day's stored
// shifts so that an insert never silently replaces one.
//
// Every row read gets the record's defaults for a NULL cancel serial (0) and shift serial (the
// empty text). Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/CashierBankHistory.h"

namespace pelmo::dao {

class CashierBankHistoryDao : public AbstractDao<entity::CashierBankHistory> {
 public:
  using Shift = entity::CashierBankHistory;

  CashierBankHistoryDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<Shift> findById(const std::string& id) {
    return filled(querySingle("SELECT * FROM BI1_CSHR_BNK_HIS WHERE ID = ?1", id));
  }
  std::vector<Shift> findAllByCommonDate(const std::string& commonDate) {
    return filled(queryList("SELECT * FROM BI1_CSHR_BNK_HIS WHERE COM_DT = ?1", commonDate));
  }
  std::optional<Shift> findAllByCommonDateAndCommonSerialNumberAndCashdrawSectionCode(
      const std::string& commonDate, std::int64_t commonSerialNumber,
      const std::string& cashdrawSectionCode) {
    return filled(querySingle(
        "SELECT * FROM BI1_CSHR_BNK_HIS WHERE COM_DT = ?1  AND COM_SNO = ?2 AND CDRW_SEC_CD =?3",
        commonDate, commonSerialNumber, cashdrawSectionCode));
  }
  std::optional<Shift> findOrderByBusinessStartDatetime() {
    return filled(
        querySingle("SELECT * FROM BI1_CSHR_BNK_HIS ORDER BY BIZ_START_DTTM DESC LIMIT 1"));
  }
  // Shifts that started within [from, to], both ends included.
  std::vector<Shift> findBetween(const std::string& from, const std::string& to) {
    return filled(queryList(
        "SELECT * FROM BI1_CSHR_BNK_HIS WHERE BIZ_START_DTTM >= ?1 and BIZ_START_DTTM <= ?2", from,
        to));
  }
  std::vector<Shift> findAllBySynchronizedYn(bool synchronizedYn) {
    return filled(queryList("SELECT * FROM BI1_CSHR_BNK_HIS WHERE SYNCD_YN = ?1", synchronizedYn));
  }
  // The open shifts ("0") of a cashier type and terminal, latest start first.
  std::vector<Shift> findAllByBusinessOpenCloseSectionCodeAndCashierTypeCodeAndStoreTerminalId(
      const std::string& businessOpenCloseSectionCode, const std::string& cashierTypeCode,
      const std::string& storeTerminalId) {
    return filled(queryList(
        "SELECT * FROM BI1_CSHR_BNK_HIS WHERE BIZ_OPN_CLS_SEC_CD = ?1 AND CSHR_TP_CD = ?2 AND "
        "STR_TRM_ID = ?3 ORDER BY BIZ_START_DTTM DESC",
        businessOpenCloseSectionCode, cashierTypeCode, storeTerminalId));
  }
  std::vector<Shift> findAllByBusinessOpenCloseSectionCodeNotAndCashierTypeCodeAndStoreTerminalId(
      const std::string& businessOpenCloseSectionCode, const std::string& cashierTypeCode,
      const std::string& storeTerminalId) {
    return filled(queryList(
        "SELECT * FROM BI1_CSHR_BNK_HIS WHERE BIZ_OPN_CLS_SEC_CD != ?1 AND CSHR_TP_CD = ?2 AND "
        "STR_TRM_ID = ?3 ORDER BY BIZ_START_DTTM DESC",
        businessOpenCloseSectionCode, cashierTypeCode, storeTerminalId));
  }
  std::vector<Shift> findAllByBusinessOpenCloseSectionCodeNotAndStoreTerminalId(
      const std::string& businessOpenCloseSectionCode, const std::string& storeTerminalId) {
    return filled(queryList(
        "SELECT * FROM BI1_CSHR_BNK_HIS WHERE BIZ_OPN_CLS_SEC_CD != ?1 AND STR_TRM_ID = ?2 ORDER "
        "BY BIZ_END_DTTM DESC",
        businessOpenCloseSectionCode, storeTerminalId));
  }
  // Closed shifts of a cashier type and terminal that ran within [lowestStart, highestEnd],
  // latest end first.
  std::vector<Shift>
  findAllByBusinessOpenCloseSectionCodeNotAndCashierTypeCodeAndBusinessStartDatetimeAndBusinessEndDatetimeAndCancelSerialNumberAndShiftSerialNumberAndStoreTerminalId(
      const std::string& businessOpenCloseSectionCode, const std::string& cashierTypeCode,
      const std::string& lowestStart, const std::string& highestEnd,
      std::int64_t cancelSerialNumber, const std::string& shiftSerialNumber,
      const std::string& storeTerminalId) {
    return filled(queryList(
        "SELECT * FROM BI1_CSHR_BNK_HIS WHERE BIZ_OPN_CLS_SEC_CD != ?1 AND CSHR_TP_CD = ?2  AND "
        "BIZ_START_DTTM>=  ?3 AND BIZ_END_DTTM <=  ?4  AND CNCL_SNO =  ?5  AND SHIFT_SNO =  ?6   "
        "AND STR_TRM_ID = ?7 ORDER BY BIZ_END_DTTM DESC",
        businessOpenCloseSectionCode, cashierTypeCode, lowestStart, highestEnd, cancelSerialNumber,
        shiftSerialNumber, storeTerminalId));
  }

 private:
  static std::optional<Shift> filled(std::optional<Shift> shift) {
    if (shift) shift->fillDefaults();
    return shift;
  }
  static std::vector<Shift> filled(std::vector<Shift> shifts) {
    for (Shift& shift : shifts) shift.fillDefaults();
    return shifts;
  }
};

}  // namespace pelmo::dao
