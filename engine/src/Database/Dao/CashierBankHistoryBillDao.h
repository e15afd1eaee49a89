// Access object of `BI1_CSHR_BNK_HIS_BIL`, the cash counts of a shift's drawer: the shared
// writes (insert or replace, update by `ID` with abort, delete by `ID`; list insert and delete)
// and the queries of the cashier logic and the upload.
//
// Insert or replace also removes a stored row of another `ID` that holds the same business day,
// shift serial, drawer and count serial (the unique index): callers number a new count as the
// shift's highest count serial + 1 so that an insert never silently replaces one.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/CashierBankHistoryBill.h"

namespace pelmo::dao {

class CashierBankHistoryBillDao : public AbstractDao<entity::CashierBankHistoryBill> {
 public:
  using Count = entity::CashierBankHistoryBill;

  CashierBankHistoryBillDao(std::shared_ptr<sqlite::Connection> database,
                            const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<Count>
  findByCommonDateAndCommonSerialNumberAndCashdrawSectionCodeAndBillSerialNumber(
      const std::string& commonDate, std::int64_t commonSerialNumber,
      const std::string& cashdrawSectionCode, std::int64_t billSerialNumber) {
    return querySingle(
        "SELECT * FROM BI1_CSHR_BNK_HIS_BIL WHERE COM_DT = ?1  AND COM_SNO = ?2 AND CDRW_SEC_CD "
        "=?3 AND BIL_SNO =?4",
        commonDate, commonSerialNumber, cashdrawSectionCode, billSerialNumber);
  }
  // At most one count: the shift's latest (highest count serial) for the drawer.
  std::vector<Count> findAllByCommonDateAndCommonSerialNumberAndCashdrawSectionCode(
      const std::string& commonDate, std::int64_t commonSerialNumber,
      const std::string& cashdrawSectionCode) {
    return queryList(
        "SELECT * FROM BI1_CSHR_BNK_HIS_BIL WHERE COM_DT = ?1 AND COM_SNO =?2 AND CDRW_SEC_CD = "
        "?3 ORDER BY BIL_SNO DESC LIMIT 1",
        commonDate, commonSerialNumber, cashdrawSectionCode);
  }
  // The closing count of a shift, any drawer; two such counts fail the query.
  std::optional<Count> findByCommonDateAndCommonSerialNumberAndBusinessOpenCloseSectionCodeNot(
      const std::string& commonDate, std::int64_t commonSerialNumber,
      const std::string& businessOpenCloseSectionCode) {
    return querySingle(
        "SELECT * FROM BI1_CSHR_BNK_HIS_BIL WHERE COM_DT = ?1 AND COM_SNO =?2 AND "
        "BIZ_OPN_CLS_SEC_CD != ?3",
        commonDate, commonSerialNumber, businessOpenCloseSectionCode);
  }
  std::vector<Count> findAllBySynchronizedYn(bool synchronizedYn) {
    return queryList("SELECT * FROM BI1_CSHR_BNK_HIS_BIL WHERE SYNCD_YN = ?1", synchronizedYn);
  }
};

}  // namespace pelmo::dao
