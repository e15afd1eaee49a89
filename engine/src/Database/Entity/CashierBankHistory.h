// Record of the table `BI1_CSHR_BNK_HIS`: one field per column, in column order, as its column list
// below describes it.
//
// The load operations take the access objects from the open POS database in its slot at each
// call; they throw DatabaseNotOpen while the slot is empty and std::logic_error when the key
// field they need is unset. Engine thread only.
#pragma once

#include <optional>

#include "Database/Entity/BasicDataItem.h"
#include "Database/Entity/Employee.h"
#include "Database/Entity/EntityFields.h"
#include "Database/Entity/StoreTerminal.h"

// clang-format off
#define PELMO_COLUMNS_BI1_CSHR_BNK_HIS(X)                          \
  X(ID, id, Text)                                                  \
  X(COM_DT, commonDate, Text)                                      \
  X(COM_SNO, commonSerialNumber, Integer)                          \
  X(CDRW_SEC_CD, cashdrawSectionCode, Text)                        \
  X(STR_TRM_ID, storeTerminalId, Text)                             \
  X(BIZ_OPN_CLS_SEC_CD, businessOpenCloseSectionCode, Text)        \
  X(CSHR_TP_CD, cashierTypeCode, Text)                             \
  X(BIZ_START_DTTM, businessStartDatetime, Text)                   \
  X(BIZ_END_DTTM, businessEndDatetime, Text)                       \
  X(BIZ_CHANGE_DTTM, businessChangeDatetime, Text)                 \
  X(SLS_CNT, salesCount, Integer)                                  \
  X(TAB_TURN_RATE, tableTurnoverRate, Real)                        \
  X(EMP_ID, employeeId, Text)                                      \
  X(OPN_BIZ_CASH_TOT_AMT, openBusinessCashTotalAmount, Real)       \
  X(CLS_BIZ_CASH_TOT_AMT, closeBusinessCashTotalAmount, Real)      \
  X(BIZ_CHANGE_CASH_TOT_AMT, businessChangeCashTotalAmount, Real)  \
  X(POS_CASH_TOT_AMT, posCashTotalAmount, Real)                    \
  X(CASH_DIFF_AMT, cashDifferenceAmount, Real)                     \
  X(CASH_DIFF_RESN, cashDifferenceReason, Text)                    \
  X(CASH_DEPSIT_TOT_AMT, cashDepositTotalAmount, Real)             \
  X(CASH_WDRWL_TOT_AMT, cashWithdrawalAmount, Real)                \
  X(SLS_TOT_CASH_AMT, salesTotalCashAmount, Real)                  \
  X(SLS_TOT_AMT, salesTotalAmount, Real)                           \
  X(DC_TOT_AMT, discountTotalAmount, Real)                         \
  X(TIP_TOT_AMT, tipTotalAmount, Real)                             \
  X(CNCL_SNO, cancelSerialNumber, Integer)                         \
  X(SHIFT_SNO, shiftSerialNumber, Text)                            \
  X(BATCH_ID, batchId, Integer)                                    \
  X(SYNCD_YN, synchronizedYn, Flag)                                \
  X(FRST_REGST_ID, firstRegistrantId, Text)                        \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)                \
  X(LAST_REVSR_ID, lastReviserId, Text)                            \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)                     \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct CashierBankHistory {
  PELMO_ENTITY(BI1_CSHR_BNK_HIS, PELMO_COLUMNS_BI1_CSHR_BNK_HIS, "ID")

  // A shift has no cancel serial and no shift serial until one is given: 0 and the empty
  // text, never none (a NULL read from a row becomes them too, see `fillDefaults`).
  CashierBankHistory();
  void fillDefaults() {
    if (!cancelSerialNumber) cancelSerialNumber = 0;
    if (!shiftSerialNumber) shiftSerialNumber = "";
  }

  // `commonDate` "_" `commonSerialNumber` "_" `cashdrawSectionCode`. Throws
  // std::logic_error (id unchanged) when commonDate or cashdrawSectionCode is unset.
  void createId();
  void updateTime();

  double getOpenBusinessCashTotalAmount() const;
  double getCloseBusinessCashTotalAmount() const;
  double getSalesTotalAmount() const;
  // The start, end and change time stamps as local date-times; an unset one gives now.
  LocalDateTime getBusinessStartDate() const;
  LocalDateTime getBusinessEndDate() const;
  LocalDateTime getBusinessChangeDate() const;

  // The shift's employee; without an employeeId, the terminal's current employee, and
  // without that, the empty id (which matches no one). Never fails for a missing id.
  std::optional<Employee> getEmployee() const;
  std::optional<StoreTerminal> getStoreTerminal() const;
  // The basic data entry whose code name is the shift's drawer code: the drawer's description.
  std::optional<BasicDataItem> getCashdrawSectionInfo() const;
};

}  // namespace pelmo::entity
