/*
 * Lists the schema upgrades from version 25 to 30 as Migration values, one per version step in
 * ascending order. Each carries its start and end version and a function that runs the step's
 * statements on the connection in order; ADD COLUMN puts each new column after the existing ones,
 * and CREATE TABLE IF NOT EXISTS leaves an existing table as it is.
 */
#include "Database/PosMigrations.h"

#include <initializer_list>
#include <string_view>

#include "Database/Sqlite/Connection.h"

namespace pelmo {

namespace {

// The initializer_list's backing array ends with the call's full expression, so the views are
// copied into a vector that the lambda captures by value; the views themselves point at string
// literals, which last for the whole program.
sqlite::Migration step(int from, int to, std::initializer_list<std::string_view> statements) {
  std::vector<std::string_view> list(statements);
  return {from, to, [list](sqlite::Connection& connection) {
            // A failing statement throws out of the loop, so the rest of the step does not run;
            // the migration tests expect the open to undo the whole upgrade then.
            for (std::string_view sql : list) connection.exec(sql);
          }};
}

}  // namespace

std::vector<sqlite::Migration> PosMigrations::all() {
  return {
      step(25, 26,
           {
               "ALTER TABLE OD1_ODR_HIS ADD COLUMN \"MEMO\" TEXT",
               "CREATE TABLE IF NOT EXISTS `CU1_ENT_REG` (`ENT_REG_ID` TEXT, `STR_ID` TEXT, "
               "`STR_TRM_ID` TEXT, `HP_NO` TEXT, `AGREE_YN` TEXT, `FRST_REGST_ID` TEXT, "
               "`FRST_REG_DTTM` TEXT, `LAST_REVSR_ID` TEXT, `LAST_REV_DTTM` TEXT, `STAT_CD` TEXT, "
               "PRIMARY KEY (`ENT_REG_ID`))",
           }),
      step(26, 27,
           {
               "ALTER TABLE IT1_ITM ADD COLUMN \"ITEM_UNIT\" TEXT",
               "ALTER TABLE IT1_ITM ADD COLUMN \"MARGIN_PCNT\" REAL",
               "ALTER TABLE IT1_OPT_GRP ADD COLUMN \"SELECTION_CNT\" INTEGER",
               "ALTER TABLE ST1_EMP ADD COLUMN \"ADM_USR_ID\" TEXT",
               "ALTER TABLE CO1_ADM_USR ADD COLUMN \"PIN\" TEXT",
           }),
      step(27, 28,
           {
               "ALTER TABLE IT1_ITM ADD COLUMN \"INVENTORY_USE_YN\" INTEGER",
               "ALTER TABLE IT1_ITM ADD COLUMN \"UNIT_CNT\" REAL",
           }),
      step(28, 29,
           {
               "CREATE TABLE IF NOT EXISTS `ST1_MNU_TPL` (`MNU_TPL_ID` TEXT, `TPL_NM` TEXT, "
               "`FRST_REGST_ID` TEXT, `FRST_REG_DTTM` TEXT, `LAST_REVSR_ID` TEXT, "
               "`LAST_REV_DTTM` TEXT, `STAT_CD` TEXT, PRIMARY KEY (`MNU_TPL_ID`))",
               "ALTER TABLE ST1_MNU_GRP ADD COLUMN MNU_TPL_ID TEXT",
               "ALTER TABLE ST1_MNU_ITM ADD COLUMN DAT TEXT",
           }),
      step(29, 30,
           {
               "ALTER TABLE ST1_STR ADD COLUMN STORE_TYPE TEXT",
               "ALTER TABLE ST1_STR ADD COLUMN VAT_TYPE TEXT",
               "ALTER TABLE ST1_STR ADD COLUMN VAT_SERIES TEXT",
               "ALTER TABLE ST1_STR ADD COLUMN VAT_NUMBER TEXT",
               "ALTER TABLE ST1_STR ADD COLUMN INVENTORY_TYPE TEXT",
           }),
  };
}

}  // namespace pelmo
