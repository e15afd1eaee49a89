/*
 * Runs the item queries on IT1_ITM with every value bound as a parameter. The lookup by id hands
 * its query to byId_ as a lambda together with the database handle, while the searches query every
 * time. The sale-type searches pass the code list as the last argument for the "(?*)" list, and
 * the numbered parameters take the other values in order. The recently-used query merges item rows
 * and sale lines into one row per item, then keeps five.
 */
#include "Database/Dao/ItemDao.h"

namespace pelmo::dao {

using entity::Item;

// The lambda runs querySingle on the id; an unknown id yields none.
std::optional<Item> ItemDao::findById(const std::string& itemId) {
  return byId_.get(database(), itemId,
                   [&] { return querySingle("SELECT * FROM IT1_ITM WHERE ITM_ID = ?1", itemId); });
}

// NULL times sort last when descending, so a row without LAST_REV_DTTM is returned only when no
// row has one.
std::optional<Item> ItemDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM IT1_ITM ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

std::vector<Item> ItemDao::findAllByBarcodeLikeAndStateCodeAndHidingYnLimitOffset(
    const std::string& barcodePattern, const std::string& stateCode, bool hidingYn,
    std::int64_t limit, std::int64_t offset) {
  // LIKE ignores ASCII case, and rows with a NULL BARCD, STAT_CD or HIDE_YN fail their test and
  // drop out. Limit and offset page through the BARCD order.
  return queryList(
      "SELECT * FROM IT1_ITM WHERE BARCD Like ?1 AND STAT_CD != ?2 AND HIDE_YN = ?3 ORDER BY "
      "BARCD ASC LIMIT ?4 OFFSET ?5",
      barcodePattern, stateCode, hidingYn, limit, offset);
}

// Same as the search above, with RECMND_ITM_YN required to equal the bound flag; a NULL flag
// matches neither value.
std::vector<Item> ItemDao::findAllByBarcodeLikeAndRecommendedAndStateCodeAndHidingYnLimitOffset(
    const std::string& barcodePattern, bool recommended, const std::string& stateCode,
    bool hidingYn, std::int64_t limit, std::int64_t offset) {
  return queryList(
      "SELECT * FROM IT1_ITM WHERE BARCD Like ?1 AND RECMND_ITM_YN = ?2 AND STAT_CD != ?3 AND "
      "HIDE_YN = ?4 ORDER BY BARCD ASC LIMIT ?5 OFFSET ?6",
      barcodePattern, recommended, stateCode, hidingYn, limit, offset);
}

std::vector<Item> ItemDao::findAllByBarcodeAndStateCodeAndHidingYn(const std::string& barcode,
                                                                   const std::string& stateCode,
                                                                   bool hidingYn) {
  // Compares with `=`, so "%" and "_" in the barcode are plain characters here.
  return queryList("SELECT * FROM IT1_ITM WHERE BARCD = ?1 AND STAT_CD != ?2 AND HIDE_YN = ?3",
                   barcode, stateCode, hidingYn);
}

std::vector<Item> ItemDao::findAllBySaleTypeCodeInAndStateCodeAndHidingYnAndItemNameLikeLimitOffset(
    const std::vector<std::string>& saleTypeCodes, const std::string& stateCode, bool hidingYn,
    const std::string& itemNamePattern, std::int64_t limit, std::int64_t offset) {
  // The sale-type list goes last in the argument list, after the values of ?1 to ?5. Items with a
  // NULL ITM_NM never match the like test.
  return queryList(
      "SELECT * FROM IT1_ITM WHERE SLS_TP_CD IN (?*) AND  STAT_CD != ?1 AND HIDE_YN = ?2 AND "
      "ITM_NM like ?3 ORDER BY ITM_NM ASC LIMIT ?4 OFFSET ?5",
      stateCode, hidingYn, itemNamePattern, limit, offset, saleTypeCodes);
}

std::vector<Item>
ItemDao::findAllBySaleTypeCodeInAndStateCodeAndItemGroupIdAndHidingYnAndItemNameLikeLimitOffset(
    const std::vector<std::string>& saleTypeCodes, const std::string& stateCode,
    const std::string& itemGroupId, bool hidingYn, const std::string& itemNamePattern,
    std::int64_t limit, std::int64_t offset) {
  // Adds ITM_GRP_ID as ?2, shifting each later number by one.
  return queryList(
      "SELECT * FROM IT1_ITM WHERE SLS_TP_CD IN (?*) AND STAT_CD != ?1 AND ITM_GRP_ID = ?2 AND "
      "HIDE_YN = ?3 AND ITM_NM like ?4 ORDER BY ITM_NM ASC LIMIT ?5 OFFSET ?6",
      stateCode, itemGroupId, hidingYn, itemNamePattern, limit, offset, saleTypeCodes);
}

std::vector<Item> ItemDao::
    findAllBySaleTypeCodeInAndStateCodeAndItemGroupIdAndHidingYnAndItemNameLikeAndRecommendedLimitOffset(
        const std::vector<std::string>& saleTypeCodes, const std::string& stateCode,
        const std::string& itemGroupId, bool hidingYn, const std::string& itemNamePattern,
        bool recommended, std::int64_t limit, std::int64_t offset) {
  // Adds the recommended flag as ?5; a NULL RECMND_ITM_YN matches neither value.
  return queryList(
      "SELECT * FROM IT1_ITM WHERE SLS_TP_CD IN (?*) AND  STAT_CD != ?1 AND ITM_GRP_ID = ?2 AND "
      "HIDE_YN = ?3 AND ITM_NM like ?4 AND RECMND_ITM_YN = ?5 ORDER BY ITM_NM ASC LIMIT ?6 "
      "OFFSET ?7",
      stateCode, itemGroupId, hidingYn, itemNamePattern, recommended, limit, offset, saleTypeCodes);
}

// The inner join drops items whose ITM_GRP_ID names no stored group.
std::vector<Item> ItemDao::findAllBySaleTypeCodeAndStateCodeJoinItemGroup(
    const std::string& saleTypeCode, const std::string& stateCode,
    const std::string& operationTypeCode, const std::string& itemGroupTypeCode) {
  // Only the item's columns are selected: the group shares nine column names with the item,
  // and its values must not pass for the item's.
  return queryList(
      "SELECT ITEM.* FROM IT1_ITM AS ITEM JOIN IT1_ITM_GRP AS GRP ON ITEM.ITM_GRP_ID = "
      "GRP.ITM_GRP_ID  WHERE ITEM.SLS_TP_CD  =?1 AND ITEM.STAT_CD !=?2  and GRP.OPR_TP_CD  =?3 "
      "AND GRP.ITM_GRP_TP_CD =?4",
      saleTypeCode, stateCode, operationTypeCode, itemGroupTypeCode);
}

// The first UNION branch gives each type-"X" item not in state "99" with its own price and time.
// The second gives each sale line of positive quantity with the item's columns but the line's
// PRICE and LAST_REV_DTTM, and it has no state filter. GROUP BY ITM_ID with MAX(LAST_REV_DTTM)
// keeps one row per item, and SQLite takes its bare columns from the row holding that maximum. The
// outer query sorts by the maximum and keeps five. Example: lines at …04 for 900 and at …06 for
// 800 give the item time …06 and price 800.
std::vector<Item> ItemDao::findAllByRecentlyUsedList() {
  return queryList(
      "SELECT * FROM    (SELECT  *,  MAX (LAST_REV_DTTM) AS MAX FROM       (SELECT  ITM_ID, "
      "ITM_GRP_ID, ITM_CD, ITM_NM,  OPR_TP_CD,  SLS_TP_CD,  PRICE_TP_CD,COST,  SELL_PRICE, "
      "BARCD, APLY_TAX_0_YN, APLY_TAX_1_YN,  APLY_TAX_2_YN,         APLY_DC_YN, HIDE_YN, "
      "INV_QTY, KTCHN_PRNTR_OUTPUT_YN, OPT_USE_TP_CD, RECMND_ITM_YN, PACK_PSBL_YN, "
      "ONLINE_SLS_YN, SOLD_OUT_YN, IMG_URL, LNK_CODE,        SYNCD_YN, FRST_REGST_ID, "
      "FRST_REG_DTTM, LAST_REVSR_ID, LAST_REV_DTTM, STAT_CD        FROM IT1_ITM WHERE "
      "SLS_TP_CD = \"X\" AND STAT_CD !=\"99\"       UNION       SELECT  I.ITM_ID, "
      "I.ITM_GRP_ID, I.ITM_CD,  I.ITM_NM,  I.OPR_TP_CD,  I.SLS_TP_CD,  I.PRICE_TP_CD,I.COST,  "
      "SI.PRICE as SELL_PRICE,I.BARCD,  I.APLY_TAX_0_YN,   I.APLY_TAX_1_YN,  I.APLY_TAX_2_YN,  "
      "      I.APLY_DC_YN, I.HIDE_YN, I.INV_QTY, I.KTCHN_PRNTR_OUTPUT_YN, I.OPT_USE_TP_CD, "
      "I.RECMND_ITM_YN, I.PACK_PSBL_YN, I.ONLINE_SLS_YN, I.SOLD_OUT_YN, I.IMG_URL, "
      "I.LNK_CODE,         I.SYNCD_YN, I.FRST_REGST_ID, I.FRST_REG_DTTM, I.LAST_REVSR_ID, "
      "SI.LAST_REV_DTTM, I.STAT_CD        FROM SL1_SLS_HIS_ITM AS SI       JOIN IT1_ITM AS I "
      "WHERE SI.ITM_ID = I.ITM_ID AND SI.QTY>0 ORDER BY LAST_REV_DTTM DESC)    GROUP BY ITM_ID "
      ")  ORDER BY MAX DESC limit 5");
}

}  // namespace pelmo::dao
