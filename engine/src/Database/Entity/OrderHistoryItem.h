// Record of the table `OD1_ODR_HIS_ITM`, one line of an open order: one field per column, in
// column order, as its column list below describes it, plus the working fields that the order
// check fills and that are never stored. A line read from the database has them all unset.
//
// `previousOrderHistoryItem` points at the line a clone was made from; the caller that owns
// both lines keeps the source alive while the clone refers to it. Engine thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/Item.h"
#include "Database/Entity/OrderHistoryKitchenMemo.h"

// clang-format off
#define PELMO_COLUMNS_OD1_ODR_HIS_ITM(X)             \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(COM_SNO, commonSerialNumber, Integer)            \
  X(ITM_SNO, itemSerialNumber, Integer)              \
  X(UPR_ITM_SNO, upperItemSerialNumber, Integer)     \
  X(ITM_ID, itemId, Text)                            \
  X(STR_TRM_ID, storeTerminalId, Text)               \
  X(QTY, quantity, Real)                             \
  X(PRICE, price, Real)                              \
  X(SPLY_VAL, supplyValue, Real)                     \
  X(TAX_AMT_0, taxAmount0, Real)                     \
  X(TAX_AMT_1, taxAmount1, Real)                     \
  X(TAX_AMT_2, taxAmount2, Real)                     \
  X(DC_SEC_CD, discountSectionCode, Text)            \
  X(DC_RATE, discountRate, Real)                     \
  X(DC_AMT, discountAmount, Real)                    \
  X(DC_TP_CD, discountTypeCode, Text)                \
  X(MENU_DC_AMT, menuDiscountAmount, Real)           \
  X(ODR_DC_AMT, orderDiscountAmount, Real)           \
  X(SPLY_AMT, supplyAmount, Real)                    \
  X(ODR_OPT_CD, orderOptionCode, Text)               \
  X(ODR_HOLD_TM, orderHoldingTime, Text)             \
  X(CNCL_SNO, cancelSerialNumber, Integer)           \
  X(CNCL_EMP_ID, cancelEmployeeId, Text)             \
  X(CNCL_RESN, cancelReason, Text)                   \
  X(MNU_PAY_YN, menuPaymentYn, Integer)              \
  X(MNU_PAY_SNO, menuPaymentSerialNumber, Integer)   \
  X(TRACKING_INFO, trackingInfo, Text)               \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct OrderHistoryItem {
  PELMO_ENTITY(OD1_ODR_HIS_ITM, PELMO_COLUMNS_OD1_ODR_HIS_ITM, "ID")

  // Line codes of `orderOptionCode`.
  static constexpr std::string_view kOrdinaryLine = "000";
  static constexpr std::string_view kStornoLine = "002";
  static constexpr std::string_view kDiscountStornoLine = "003";

  std::optional<std::string> itemName;
  std::optional<std::string> discountName;
  // Copies of the item's three tax flags ("0", "1" or "2"), carried along by clone.
  std::optional<std::string> applyTax0Yn;
  std::optional<std::string> applyTax1Yn;
  std::optional<std::string> applyTax2Yn;
  // Whether the line's item is a CAT item (sales type "C"); unset until known.
  std::optional<bool> catItem;
  std::optional<std::vector<OrderHistoryKitchenMemo>> orderHistoryKitchenMemoList;
  const OrderHistoryItem* previousOrderHistoryItem = nullptr;

  // `commonDate` "_" `commonSerialNumber` "_" `itemSerialNumber` in at least five digits.
  // Throws std::logic_error (id unchanged) when commonDate or itemSerialNumber is unset.
  void createId();
  void updateTime();
  // A copy of every field but the memo list (left unset), pointing back at this line.
  OrderHistoryItem clone() const;

  // The line's item master record, none when the item is no longer there. Throws
  // std::logic_error when itemId is unset and DatabaseNotOpen while the POS database slot
  // is empty.
  std::optional<Item> getItem() const;

  using ItemLookup = std::function<std::optional<Item>(const std::string& itemId)>;
  // Whether the line's item is a CAT item. Asks `getItemById` only while the answer is
  // unknown and remembers a found item's answer; a missing item gives none and is asked
  // for again next time. Throws std::logic_error when itemId is unset; the lookup's
  // failures pass through.
  std::optional<bool> isCatItem(const ItemLookup& getItemById);
  // The same, looking the item up in the open POS database (DatabaseNotOpen while the slot
  // is empty and the answer is not known yet).
  std::optional<bool> isCatItem();
};

}  // namespace pelmo::entity
