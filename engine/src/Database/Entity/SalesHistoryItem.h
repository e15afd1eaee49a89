// Record of a sale line, table `SL1_SLS_HIS_ITM`: one field per column, in column order, as
// its column list below describes it.
//
// createId throws std::invalid_argument, leaving the id as it was, when the business day or
// a serial number is unset. getItem uses the POS database of posDatabaseSlot: it throws
// DatabaseNotOpen while the slot is empty, std::invalid_argument when itemId is unset, and
// lets SQLite failures through. Engine thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/Item.h"
#include "Database/Entity/RecordConventions.h"

// clang-format off
#define PELMO_COLUMNS_SL1_SLS_HIS_ITM(X)             \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(SL_SNO, saleSerialNumber, Integer)               \
  X(ITM_SNO, itemSerialNumber, Integer)              \
  X(UPR_ITM_SNO, upperItemSerialNumber, Integer)     \
  X(ITM_ID, itemId, Text)                            \
  X(STR_TRM_ID, storeTerminalId, Text)               \
  X(QTY, quantity, Real)                             \
  X(PRICE, price, Real)                              \
  X(SPLY_VAL, supplyValue, Real)                     \
  X(SPLY_AMT, supplyAmount, Real)                    \
  X(TAX_AMT_0, taxAmount0, Real)                     \
  X(TAX_AMT_1, taxAmount1, Real)                     \
  X(TAX_AMT_2, taxAmount2, Real)                     \
  X(DC_SEC_CD, discountSectionCode, Text)            \
  X(DC_TP_CD, discountTypeCode, Text)                \
  X(DC_AMT, discountAmount, Real)                    \
  X(ODR_DC_AMT, orderDiscountAmount, Real)           \
  X(ODR_OPT_CD, orderOptionCode, Text)               \
  X(CNCL_SNO, cancelSerialNumber, Integer)           \
  X(CNCL_RESN, cancelReason, Text)                   \
  X(CNCL_EMP_ID, cancelEmployeeId, Text)             \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(MNU_PAY_SNO, menuPaymentSerialNumber, Integer)   \
  X(TRACKING_INFO, trackingInfo, Text)               \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct SalesHistoryItem {
  PELMO_ENTITY(SL1_SLS_HIS_ITM, PELMO_COLUMNS_SL1_SLS_HIS_ITM, "ID")

  // id = business day "_" sale number (at least 4 digits) "_" line number (at least 5).
  void createId();
  void updateTime() { entity::updateTime(*this); }

  // The line's item master record, none when the item is no longer there.
  std::optional<Item> getItem() const;

  // The quantity is rounded like money.
  double getQuantity() const { return money(quantity); }
  double getPrice() const { return money(price); }
  double getSupplyValue() const { return money(supplyValue); }
  double getSupplyAmount() const { return money(supplyAmount); }
  double getTaxAmount0() const { return money(taxAmount0); }
  double getTaxAmount1() const { return money(taxAmount1); }
  double getTaxAmount2() const { return money(taxAmount2); }
  double getDiscountAmount() const { return money(discountAmount); }
};

}  // namespace pelmo::entity
