// Turns downloaded table rows (wire messages) into engine records and hands each table to
// its download hook; reads the per-table watermarks that a download request carries.
//
// Used by the master-data download (the 31 lists of an `AllTables` snapshot, field order,
// every hook called, also for an empty list) and the menu download (the ten lists of an
// `ItemData` reply, empty lists skipped). Each reader fills every column from the wire
// field of the same name (absent values arrive as the empty text, 0 or false, never
// null), marks SYNCD_YN true where the table has it, builds the id of a menu group use
// from its group and business section, and drops wire fields that have no column. An
// error of a reader or hook propagates; the tables stored before it stay stored.
//
// Owned by the server client for the life of the program; engine thread only.
#pragma once

#include <api/v1/sync_messages.pb.h>
#include <api/v1/table/snapshots.pb.h>

#include <array>
#include <functional>
#include <asio.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Database/Entity/AccountSubject.h"
#include "Database/Entity/AdminUser.h"
#include "Database/Entity/BasicData.h"
#include "Database/Entity/BasicDataItem.h"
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
#include "Database/Entity/TemplateItem.h"

// The master tables: row message / record name and table, in the snapshot's field order.
// clang-format off
#define PELMO_MASTER_TABLES(X)                                  \
  X(AccountSubject, BA1_ACC_SBJ)                                \
  X(BasicDataItem, BA1_BAS_DAT_ITM)                             \
  X(StoreTerminalBasicData, BA1_STR_TRM_BAS_DAT)                \
  X(StoreTerminalBasicDataItem, BA1_STR_TRM_BAS_DAT_ITM)        \
  X(I18NTerm, BA1_I18N_TER)                                     \
  X(EmployeeGroup, ST1_EMP_GRP)                                 \
  X(Employee, ST1_EMP)                                          \
  X(EmployeeAuthority, ST1_EMP_AUTH)                            \
  X(TableDetail, ST1_TAB_DTL)                                   \
  X(TableGroup, ST1_TAB_GRP)                                    \
  X(Table, ST1_TAB)                                             \
  X(BasicData, BA1_BAS_DAT)                                     \
  X(StoreTerminal, ST1_STR_TRM)                                 \
  X(KitchenMemoGroup, ST1_KTCHN_MMO_GRP)                        \
  X(KitchenMemo, ST1_KTCHN_MMO)                                 \
  X(ItemGroup, IT1_ITM_GRP)                                     \
  X(Item, IT1_ITM)                                              \
  X(OptionGroup, IT1_OPT_GRP)                                   \
  X(OptionEntity, IT1_OPT_ENTY)                                 \
  X(SetEntity, IT1_SET_ENTY)                                    \
  X(ItemOption, IT1_ITM_OPT)                                    \
  X(MenuGroup, ST1_MNU_GRP)                                     \
  X(MenuGroupUse, ST1_MNU_GRP_USE)                              \
  X(MenuItem, ST1_MNU_ITM)                                      \
  X(Store, ST1_STR)                                             \
  X(AdminUser, CO1_ADM_USR)                                     \
  X(SelfMenuGroup, ST1_SLF_MNU_GRP)                             \
  X(SelfMenuItem, ST1_SLF_MNU_ITM)                              \
  X(TemplateItem, BA1_TEMPLATE_ITEM)                            \
  X(StorePlace, ST1_ST_PLACE)                                   \
  X(MenuTemplate, ST1_MNU_TPL)
// clang-format on

namespace pelmo {

template <class M>
using WireRows = google::protobuf::RepeatedPtrField<M>;

class DownloadService {
 public:
  // The tag of the download's log lines.
  static constexpr const char* kTag = "DownloadService";

  // The 31 master-table names in request order (not the snapshot's field order).
  static const std::array<std::string, 31>& tableNames();
  // The ten menu-table names in request order.
  static std::vector<std::string> menuTableNames();

  // The watermark of each name of `tableNames()`, read one after the other.
  asio::awaitable<std::vector<std::string>> lastModifiedAll();
  asio::awaitable<std::string> lastModified(std::string name);

  asio::awaitable<void> processAllTables(const api::v1::table::AllTables& tables);
  asio::awaitable<void> processItemTables(const api::v1::ItemData::Content& content);

  // The terminal's own history (cashier, sales, approval masters) in place of its uploaded
  // rows, the uploaded daily report rows removed and the reports of every sales day
  // rebuilt: all in one transaction, so a failure anywhere leaves every table as it was.
  // Rows not yet uploaded stay unless a downloaded row has the same id.
  void processSalesAndReportTables(const api::v1::table::SalesAndReportTables& tables);
  // Rebuilds the daily reports of the given business days from the sales; called inside
  // the download's transaction. Replaceable: the report logic installs its own.
  using ReportRebuild = std::function<void(const std::vector<std::string>& days)>;
  static ReportRebuild& reportRebuild();

#define PELMO_DECLARE_READER(Name, Table)                                \
  static std::vector<entity::Name> _get##Name##List(                     \
      const WireRows<api::v1::table::Name>& rows);
  PELMO_MASTER_TABLES(PELMO_DECLARE_READER)
#undef PELMO_DECLARE_READER
};

}  // namespace pelmo
