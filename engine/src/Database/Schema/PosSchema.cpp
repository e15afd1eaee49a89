/*
 * Puts the version-30 schema together from the entity types' schema() descriptions, six column
 * lists of tables that nothing reads, a fixed list of index statements and one view.
 * createStatements turns the tables into CREATE TABLE text through createTableStatement and
 * appends the indexes and the view after them, so each index and the view find their table already
 * made. The table list order is the create order a new file gets, which the database test compares
 * against sqlite_master.
 */
#include "Database/Schema/PosSchema.h"

#include "Database/Entity/AccountSubject.h"
#include "Database/Entity/AdminUser.h"
#include "Database/Entity/ApprovalMaster.h"
#include "Database/Entity/ApprovalSrLog.h"
#include "Database/Entity/BasicData.h"
#include "Database/Entity/BasicDataItem.h"
#include "Database/Entity/CashdrawCashInOutHistory.h"
#include "Database/Entity/CashierBankHistory.h"
#include "Database/Entity/CashierBankHistoryBill.h"
#include "Database/Entity/CommonId.h"
#include "Database/Entity/DailyReportHistory.h"
#include "Database/Entity/DailyReportHistoryPayments.h"
#include "Database/Entity/Employee.h"
#include "Database/Entity/EmployeeAuthority.h"
#include "Database/Entity/EmployeeGroup.h"
#include "Database/Entity/I18NTerm.h"
#include "Database/Entity/Item.h"
#include "Database/Entity/ItemGroup.h"
#include "Database/Entity/ItemOption.h"
#include "Database/Entity/KitchenMemo.h"
#include "Database/Entity/KitchenMemoGroup.h"
#include "Database/Entity/MenuGroup.h"
#include "Database/Entity/MenuGroupUse.h"
#include "Database/Entity/MenuItem.h"
#include "Database/Entity/MenuTemplate.h"
#include "Database/Entity/OptionEntity.h"
#include "Database/Entity/OptionGroup.h"
#include "Database/Entity/OrderHistory.h"
#include "Database/Entity/OrderHistoryCancelItem.h"
#include "Database/Entity/OrderHistoryDeletion.h"
#include "Database/Entity/OrderHistoryDiscount.h"
#include "Database/Entity/OrderHistoryItem.h"
#include "Database/Entity/OrderHistoryKitchenMemo.h"
#include "Database/Entity/SalesAccountHistory.h"
#include "Database/Entity/SalesAccountHistoryDetails.h"
#include "Database/Entity/SalesAccountHistoryTip.h"
#include "Database/Entity/SalesHistory.h"
#include "Database/Entity/SalesHistoryDiscount.h"
#include "Database/Entity/SalesHistoryItem.h"
#include "Database/Entity/SelfMenuGroup.h"
#include "Database/Entity/SelfMenuItem.h"
#include "Database/Entity/SetEntity.h"
#include "Database/Entity/Store.h"
#include "Database/Entity/StorePlace.h"
#include "Database/Entity/StoreTerminal.h"
#include "Database/Entity/StoreTerminalBasicData.h"
#include "Database/Entity/StoreTerminalBasicDataItem.h"
#include "Database/Entity/Table.h"
#include "Database/Entity/TableDetail.h"
#include "Database/Entity/TableGroup.h"
#include "Database/Entity/TableLink.h"
#include "Database/Entity/TableProcess.h"
#include "Database/Entity/TemplateItem.h"
#include "Database/Schema/TableSchema.h"
#include "Database/Schema/UnusedTables.h"

namespace pelmo::schema {

// clang-format off
const std::vector<TableSchema>& PosSchema::tables() {
  // A function-local static, built once on the first call; the TableSchema values hold views and
  // spans into the column arrays they come from, so those arrays must outlive it. The MenuTemplate
  // and kCU1_ENT_REG entries describe the tables the 28 to 29 and 25 to 26 steps create, and their
  // generated text has to equal those steps' statements so new and upgraded files match.
  static const std::vector<TableSchema> tables = {
      entity::AccountSubject::schema(),
      entity::AdminUser::schema(),
      entity::BasicData::schema(),
      entity::BasicDataItem::schema(),
      entity::CashdrawCashInOutHistory::schema(),
      entity::CashierBankHistory::schema(),
      entity::CashierBankHistoryBill::schema(),
      entity::CommonId::schema(),
      entity::DailyReportHistory::schema(),
      entity::DailyReportHistoryPayments::schema(),
      entity::Employee::schema(),
      entity::EmployeeAuthority::schema(),
      unused::kST1_EMP_BRK_HIS,
      entity::EmployeeGroup::schema(),
      unused::kST1_EMP_WRK_HIS,
      entity::I18NTerm::schema(),
      unused::kSY1_INS_LOG,
      entity::Item::schema(),
      entity::ItemGroup::schema(),
      entity::ItemOption::schema(),
      entity::KitchenMemo::schema(),
      entity::KitchenMemoGroup::schema(),
      entity::MenuTemplate::schema(),
      entity::MenuGroup::schema(),
      entity::MenuGroupUse::schema(),
      entity::MenuItem::schema(),
      unused::kBA1_NOTI,
      entity::OptionEntity::schema(),
      entity::OptionGroup::schema(),
      entity::OrderHistory::schema(),
      entity::OrderHistoryDeletion::schema(),
      entity::OrderHistoryCancelItem::schema(),
      entity::OrderHistoryDiscount::schema(),
      entity::OrderHistoryItem::schema(),
      entity::OrderHistoryKitchenMemo::schema(),
      unused::kSY1_REQ_PAY_HIS,
      entity::SalesAccountHistory::schema(),
      entity::SalesAccountHistoryDetails::schema(),
      entity::SalesAccountHistoryTip::schema(),
      entity::SalesHistory::schema(),
      entity::SalesHistoryDiscount::schema(),
      entity::SalesHistoryItem::schema(),
      entity::SelfMenuGroup::schema(),
      entity::SelfMenuItem::schema(),
      entity::SetEntity::schema(),
      entity::Store::schema(),
      entity::StorePlace::schema(),
      entity::StoreTerminal::schema(),
      entity::StoreTerminalBasicData::schema(),
      entity::StoreTerminalBasicDataItem::schema(),
      entity::Table::schema(),
      entity::TableDetail::schema(),
      entity::TableGroup::schema(),
      entity::TableLink::schema(),
      entity::TableProcess::schema(),
      entity::TemplateItem::schema(),
      unused::kCU1_ENT_REG,
      entity::ApprovalMaster::schema(),
      entity::ApprovalSrLog::schema(),
  };
  // Every call returns the same vector, and the reference stays valid after the call.
  return tables;
}

const std::vector<std::string>& PosSchema::indexStatements() {
  // Every name is index_, the table and its columns joined by underscores, as the database test
  // checks; all but the IT1_ITM one are UNIQUE. Unlike the table and view statements these lack IF
  // NOT EXISTS, so running one against a file that already holds the index fails.
  static const std::vector<std::string> statements = {
      "CREATE UNIQUE INDEX `index_BI1_CDRW_CASH_IO_HIS_COM_DT_COM_SNO` ON `BI1_CDRW_CASH_IO_HIS` (`COM_DT`, `COM_SNO`)",
      "CREATE UNIQUE INDEX `index_BI1_CSHR_BNK_HIS_COM_DT_COM_SNO_CDRW_SEC_CD` ON `BI1_CSHR_BNK_HIS` (`COM_DT`, `COM_SNO`, `CDRW_SEC_CD`)",
      "CREATE UNIQUE INDEX `index_BI1_CSHR_BNK_HIS_BIL_COM_DT_COM_SNO_CDRW_SEC_CD_BIL_SNO` ON `BI1_CSHR_BNK_HIS_BIL` (`COM_DT`, `COM_SNO`, `CDRW_SEC_CD`, `BIL_SNO`)",
      "CREATE UNIQUE INDEX `index_BA1_COM_ID_COM_DT_COM_SNO` ON `BA1_COM_ID` (`COM_DT`, `COM_SNO`)",
      "CREATE UNIQUE INDEX `index_BI1_DAILY_RPT_HIS_STR_TRM_ID_COM_DT_COM_SNO` ON `BI1_DAILY_RPT_HIS` (`STR_TRM_ID`, `COM_DT`, `COM_SNO`)",
      "CREATE UNIQUE INDEX `index_BI1_DAILY_RPT_HIS_PAYMENTS_STR_TRM_ID_COM_DT_COM_SNO_PAY_SEC_CD` ON `BI1_DAILY_RPT_HIS_PAYMENTS` (`STR_TRM_ID`, `COM_DT`, `COM_SNO`, `PAY_SEC_CD`)",
      "CREATE UNIQUE INDEX `index_ST1_EMP_BRK_HIS_COM_DT_COM_SNO_EMP_BRK_SNO` ON `ST1_EMP_BRK_HIS` (`COM_DT`, `COM_SNO`, `EMP_BRK_SNO`)",
      "CREATE UNIQUE INDEX `index_ST1_EMP_WRK_HIS_COM_DT_COM_SNO` ON `ST1_EMP_WRK_HIS` (`COM_DT`, `COM_SNO`)",
      "CREATE INDEX `index_IT1_ITM_ITM_NM_BARCD` ON `IT1_ITM` (`ITM_NM`, `BARCD`)",
      "CREATE UNIQUE INDEX `index_ST1_MNU_GRP_USE_MNU_GRP_ID_BIZ_SEC_CD` ON `ST1_MNU_GRP_USE` (`MNU_GRP_ID`, `BIZ_SEC_CD`)",
      "CREATE UNIQUE INDEX `index_OD1_ODR_HIS_COM_DT_COM_SNO` ON `OD1_ODR_HIS` (`COM_DT`, `COM_SNO`)",
      "CREATE UNIQUE INDEX `index_OD1_ODR_HIS_CNCL_ITM_COM_DT_COM_SNO_ITM_SNO` ON `OD1_ODR_HIS_CNCL_ITM` (`COM_DT`, `COM_SNO`, `ITM_SNO`)",
      "CREATE UNIQUE INDEX `index_OD1_ODR_HIS_DC_COM_DT_COM_SNO_DC_SNO` ON `OD1_ODR_HIS_DC` (`COM_DT`, `COM_SNO`, `DC_SNO`)",
      "CREATE UNIQUE INDEX `index_OD1_ODR_HIS_ITM_COM_DT_COM_SNO_ITM_SNO` ON `OD1_ODR_HIS_ITM` (`COM_DT`, `COM_SNO`, `ITM_SNO`)",
      "CREATE UNIQUE INDEX `index_OD1_ODR_HIS_KTCHN_MMO_COM_DT_COM_SNO_ITM_SNO_KTCHN_MMO_SNO` ON `OD1_ODR_HIS_KTCHN_MMO` (`COM_DT`, `COM_SNO`, `ITM_SNO`, `KTCHN_MMO_SNO`)",
      "CREATE UNIQUE INDEX `index_SL1_SLS_ACC_HIS_COM_DT_SL_SNO_SLS_ACC_SNO` ON `SL1_SLS_ACC_HIS` (`COM_DT`, `SL_SNO`, `SLS_ACC_SNO`)",
      "CREATE UNIQUE INDEX `index_SL1_SLS_ACC_HIS_DTL_COM_DT_SL_SNO_SLS_ACC_SNO` ON `SL1_SLS_ACC_HIS_DTL` (`COM_DT`, `SL_SNO`, `SLS_ACC_SNO`)",
      "CREATE UNIQUE INDEX `index_SL1_SLS_ACC_HIS_TIP_COM_DT_SL_SNO_SLS_ACC_SNO` ON `SL1_SLS_ACC_HIS_TIP` (`COM_DT`, `SL_SNO`, `SLS_ACC_SNO`)",
      "CREATE UNIQUE INDEX `index_SL1_SLS_HIS_COM_DT_SL_SNO` ON `SL1_SLS_HIS` (`COM_DT`, `SL_SNO`)",
      "CREATE UNIQUE INDEX `index_SL1_SLS_HIS_DC_COM_DT_SL_SNO_DC_SNO` ON `SL1_SLS_HIS_DC` (`COM_DT`, `SL_SNO`, `DC_SNO`)",
      "CREATE UNIQUE INDEX `index_SL1_SLS_HIS_ITM_COM_DT_SL_SNO_ITM_SNO` ON `SL1_SLS_HIS_ITM` (`COM_DT`, `SL_SNO`, `ITM_SNO`)",
      "CREATE UNIQUE INDEX `index_ST1_TAB_LNK_TAB_ID_LNKD_TAB_ID` ON `ST1_TAB_LNK` (`TAB_ID`, `LNKD_TAB_ID`)",
  };
  return statements;
}
// clang-format on

std::string PosSchema::viewStatement() {
  // Lists each distinct COM_DT of SL1_SLS_HIS; it must run after that table exists, and IF NOT
  // EXISTS lets it run again on a file that has the view.
  return "CREATE VIEW IF NOT EXISTS `SL1_SLS_HIS_COM_DT` AS SELECT DISTINCT COM_DT FROM "
         "SL1_SLS_HIS";
}

// Builds a new vector on each call: one CREATE TABLE per entry of tables(), then the 22 indexes,
// then the view, 82 statements in all.
std::vector<std::string> PosSchema::createStatements() {
  std::vector<std::string> statements;
  // Tables come first because each index and the view name a table that must already exist.
  for (const TableSchema& table : tables()) statements.push_back(createTableStatement(table));
  for (const std::string& index : indexStatements()) statements.push_back(index);
  // The view goes last; moving it shifts statements[81], which the database test checks by
  // position.
  statements.push_back(viewStatement());
  return statements;
}

}  // namespace pelmo::schema
