// Record of the table `IT1_ITM`: one field per column, in column order, as its column list
// below describes it, plus `qty`, a working quantity that is never stored. The lookups of
// related rows take the database from the process-wide slot at each call. Engine thread only.
#pragma once

#include <optional>
#include <string>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/ItemGroup.h"
#include "pelmo/Json.h"

// clang-format off
#define PELMO_COLUMNS_IT1_ITM(X)                          \
  X(ITM_ID, itemId, Text)                                 \
  X(ITM_GRP_ID, itemGroupId, Text)                        \
  X(ITM_CD, itemCode, Text)                               \
  X(ITM_NM, itemName, Text)                               \
  X(OPR_TP_CD, operationTypeCode, Text)                   \
  X(SLS_TP_CD, saleTypeCode, Text)                        \
  X(PRICE_TP_CD, priceTypeCode, Text)                     \
  X(COST, cost, Real)                                     \
  X(SELL_PRICE, sellingPrice, Real)                       \
  X(BARCD, barcode, Text)                                 \
  X(APLY_TAX_0_YN, applyTax0Yn, Text)                     \
  X(APLY_TAX_1_YN, applyTax1Yn, Text)                     \
  X(APLY_TAX_2_YN, applyTax2Yn, Text)                     \
  X(APLY_DC_YN, applyDiscountYn, Flag)                    \
  X(HIDE_YN, hidingYn, Flag)                              \
  X(INV_QTY, inventoryQuantity, Real)                     \
  X(KTCHN_PRNTR_OUTPUT_YN, kitchenPrinterOutputYn, Flag)  \
  X(OPT_USE_TP_CD, optionUseTypeCode, Text)               \
  X(RECMND_ITM_YN, recommendedItemYn, Flag)               \
  X(PACK_PSBL_YN, packingPossibleYn, Flag)                \
  X(ONLINE_SLS_YN, onlineSaleYn, Flag)                    \
  X(SOLD_OUT_YN, soldOutYn, Flag)                         \
  X(IMG_URL, imageUrl, Text)                              \
  X(LNK_CODE, linkCode, Text)                             \
  X(SYNCD_YN, synchronizedYn, Flag)                       \
  X(FRST_REGST_ID, firstRegistrantId, Text)               \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)       \
  X(LAST_REVSR_ID, lastReviserId, Text)                   \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)            \
  X(STAT_CD, stateCode, Text)                             \
  X(ITEM_UNIT, itemUnit, Text)                            \
  X(MARGIN_PCNT, marginPercent, Real)                     \
  X(INVENTORY_USE_YN, isUseInventory, Flag)               \
  X(UNIT_CNT, unitCount, Real)
// clang-format on

namespace pelmo::entity {

struct Item {
  PELMO_ENTITY(IT1_ITM, PELMO_COLUMNS_IT1_ITM, "ITM_ID")

  // The working quantity of an order line being built from this item; not a column.
  std::optional<double> qty;

  // {"itemId", "groupId", "name", "price", "barcode", "imageUri", "isRecommended",
  // "isMarking"} in this order, unset fields as null; fills an empty linkCode as isMarking
  // does.
  Json toJson();
  // Whether linkCode marks a product subject to marking (it begins with "01"); first sets
  // an unset or empty linkCode to twenty zeros, on this record only.
  bool isMarking();
  // The group of itemGroupId from the open POS database, none when no row has that id.
  // Throws DatabaseNotOpen without a database and std::invalid_argument when itemGroupId
  // is unset; the lookup's own errors pass through.
  std::optional<ItemGroup> getItemGroup() const;
  void setQty(double value) { qty = value; }
  void setApplyTax0Yn(std::string value) { applyTax0Yn = std::move(value); }
  void updateTime();
};

}  // namespace pelmo::entity
