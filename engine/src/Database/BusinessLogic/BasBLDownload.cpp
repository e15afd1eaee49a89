// The master-data download side of BasBL: the per-table watermarks and the hooks that merge
// a downloaded table into the POS database.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/Dao/AccountSubjectDao.h"
#include "Database/Dao/AdminUserDao.h"
#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/EmployeeAuthorityDao.h"
#include "Database/Dao/EmployeeDao.h"
#include "Database/Dao/EmployeeGroupDao.h"
#include "Database/Dao/I18NTermDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "Database/Dao/ItemOptionDao.h"
#include "Database/Dao/KitchenMemoDao.h"
#include "Database/Dao/KitchenMemoGroupDao.h"
#include "Database/Dao/MenuGroupDao.h"
#include "Database/Dao/MenuGroupUseDao.h"
#include "Database/Dao/MenuItemDao.h"
#include "Database/Dao/MenuTemplateDao.h"
#include "Database/Dao/OptionEntityDao.h"
#include "Database/Dao/OptionGroupDao.h"
#include "Database/Dao/SelfMenuGroupDao.h"
#include "Database/Dao/SelfMenuItemDao.h"
#include "Database/Dao/SetEntityDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/StorePlaceDao.h"
#include "Database/Dao/StoreTerminalBasicDataDao.h"
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/Dao/TableDao.h"
#include "Database/Dao/TableDetailDao.h"
#include "Database/Dao/TableGroupDao.h"
#include "Database/Dao/TemplateItemDao.h"
#include "Database/Sqlite/Transaction.h"

namespace pelmo {
namespace {

// State code that marks a row deleted on the back office.
constexpr std::string_view kDeleted = "99";

template <class R>
bool isDeleted(const R& record) {
  // A row with no state code counts as live.
  return record.stateCode && *record.stateCode == kDeleted;
}

// The record's primary-key value as text ("" when unset).
template <class R>
std::string keyOf(const R& record) {
  // Finds the key column's index at compile time; the static_assert turns a record without a
  // primary-key column into a build error.
  constexpr std::size_t key = [] {
    for (std::size_t i = 0; i < R::kColumns.size(); ++i)
      if (R::kColumns[i].name == R::kPrimaryKey) return i;
    return R::kColumns.size();
  }();
  static_assert(key < R::kColumns.size(), "the record's table has no primary-key column");
  std::string out;
  std::size_t index = 0;
  // Takes the key-th field visited, so forEachField must visit the fields in kColumns order for
  // this to pick the key.
  R::forEachField(record, [&](const auto& field) {
    if (index++ != key) return;
    using F = std::decay_t<decltype(field)>;
    // Only a string or optional string key yields text; a key of any other type comes out as "".
    if constexpr (std::is_same_v<F, std::string>)
      out = field;
    else if constexpr (std::is_same_v<F, std::optional<std::string>>)
      out = field.value_or("");
  });
  return out;
}

// The keys of the rows whose local change still waits for its upload.
template <class Dao>
std::unordered_set<std::string> pendingKeys(Dao& dao) {
  std::unordered_set<std::string> keys;
  for (const auto& row : dao.findNotSynced()) keys.insert(keyOf(row));
  return keys;
}

// Deletes the downloaded rows marked deleted and inserts (or replaces) the others, leaving
// alone the rows whose key is among `skip`.
template <class Dao, class R>
void replaceByState(Dao& dao, std::span<const R> list,
                    const std::unordered_set<std::string>& skip = {}) {
  std::vector<R> deleted, kept;
  for (const R& record : list) {
    // Keys are only computed when there is something to skip; a skipped row is neither deleted nor
    // replaced, so a pending local change survives the download.
    if (!skip.empty() && skip.contains(keyOf(record))) continue;
    (isDeleted(record) ? deleted : kept).push_back(record);
  }
  // Deletes run before inserts, so a list carrying key K both as "99" and as a live row ends with
  // K present.
  dao.deleteAll(deleted);
  dao.insertAll(kept);
}

// Runs one hook's writes as one transaction; an empty list touches nothing, not even a read.
template <class Dao, class R, class Write>
void merge(Dao& dao, std::span<const R> list, Write write) {
  // Returning early also skips the pending-key read of the protected hooks.
  if (list.empty()) return;
  // Commit comes only after write returns; an exception from write leaves it unreached.
  sqlite::Transaction transaction(dao.database());
  write(dao);
  transaction.commit();
}

template <class Dao, class R>
void replaceByStateHook(Dao& dao, std::span<const R> list) {
  merge(dao, list, [&](Dao& d) { replaceByState(d, list); });
}

template <class Dao, class R>
void protectedReplaceByStateHook(Dao& dao, std::span<const R> list) {
  // The pending keys are read inside the same transaction as the writes they protect.
  merge(dao, list, [&](Dao& d) { replaceByState(d, list, pendingKeys(d)); });
}

// Every row inserted or replaced; rows handed over in parts are written as they come.
template <class Dao, class R>
void plainReplaceHook(Dao& dao, const dao::RecordParts<R>& list) {
  // Parts are handed to insertAll as a whole; state "99" rows are written like any other.
  if (list.size() == 0) return;
  sqlite::Transaction transaction(dao.database());
  dao.insertAll(list);
  transaction.commit();
}

// Row by row: a new row is inserted whatever its state; a synchronised local row is
// deleted or updated; a local row with a pending change is left as it is.
template <class Dao, class R>
void rowByRowHook(Dao& dao, std::span<const R> list) {
  merge(dao, list, [&](Dao& d) {
    for (const R& record : list) {
      // Looked up by the downloaded row's key.
      const auto local = d.findById(keyOf(record));
      if (!local) {
        // Inserted even when it arrives as "99".
        d.insertOne(record);
      } else if (local->synchronizedYn == true) {
        if (isDeleted(record))
          d.deleteOne(*local);
        else
          d.updateOne(record);
      }
    }
  });
}

template <class Dao>
std::string newestRevision(Dao& dao) {
  const auto row = dao.findOrderByLastRevisionDatetime();
  // An empty table, a missing newest row or an empty revision all give the watermark "0".
  if (!row || !row->lastRevisionDatetime || row->lastRevisionDatetime->empty()) return "0";
  return *row->lastRevisionDatetime;
}

}  // namespace

std::string BasBL::getLastModified(std::string_view tableName) {
  using Reader = std::string (*)();
  // Built once on the first call. The lambdas capture nothing, so they convert to plain function
  // pointers and fetch their DAO only when called; lookup is by exact, case-sensitive name.
  static const std::unordered_map<std::string_view, Reader> tables = {
      {"AccountSubject", [] { return newestRevision(accountSubjectDao()); }},
      {"BasicData", [] { return newestRevision(basicDataDao()); }},
      {"BasicDataItem", [] { return newestRevision(basicDataItemDao()); }},
      {"StoreTerminalBasicData", [] { return newestRevision(storeTerminalBasicDataDao()); }},
      {"StoreTerminalBasicDataItem",
       [] { return newestRevision(storeTerminalBasicDataItemDao()); }},
      {"I18NTerm", [] { return newestRevision(i18NTermDao()); }},
      {"EmployeeGroup", [] { return newestRevision(employeeGroupDao()); }},
      {"Employee", [] { return newestRevision(employeeDao()); }},
      {"TableGroup", [] { return newestRevision(tableGroupDao()); }},
      {"Table", [] { return newestRevision(tableDao()); }},
      {"TableDetail", [] { return newestRevision(tableDetailDao()); }},
      {"KitchenMemoGroup", [] { return newestRevision(kitchenMemoGroupDao()); }},
      {"KitchenMemo", [] { return newestRevision(kitchenMemoDao()); }},
      {"ItemGroup", [] { return newestRevision(itemGroupDao()); }},
      {"Item", [] { return newestRevision(itemDao()); }},
      {"MenuGroup", [] { return newestRevision(menuGroupDao()); }},
      {"MenuGroupUse", [] { return newestRevision(menuGroupUseDao()); }},
      {"MenuItem", [] { return newestRevision(menuItemDao()); }},
      {"Store", [] { return newestRevision(storeDao()); }},
      {"AdminUser", [] { return newestRevision(adminUserDao()); }},
      {"StoreTerminal", [] { return newestRevision(storeTerminalDao()); }},
      {"EmployeeAuthority", [] { return newestRevision(employeeAuthorityDao()); }},
      {"OptionGroup", [] { return newestRevision(optionGroupDao()); }},
      {"OptionEntity", [] { return newestRevision(optionEntityDao()); }},
      {"SetEntity", [] { return newestRevision(setEntityDao()); }},
      {"ItemOption", [] { return newestRevision(itemOptionDao()); }},
      {"SelfMenuGroup", [] { return newestRevision(selfMenuGroupDao()); }},
      {"SelfMenuItem", [] { return newestRevision(selfMenuItemDao()); }},
      {"TemplateItem", [] { return newestRevision(templateItemDao()); }},
      {"StorePlace", [] { return newestRevision(storePlaceDao()); }},
      {"MenuTemplate", [] { return newestRevision(menuTemplateDao()); }},
  };
  const auto found = tables.find(tableName);
  return found == tables.end() ? "0" : found->second();
}

void BasBL::insertAccountList(std::span<const entity::AccountSubject> list) {
  // Plain replace by state: "99" rows are deleted, the others written.
  replaceByStateHook(accountSubjectDao(), list);
}
void BasBL::insertBasicDataList(std::span<const entity::BasicData> list) {
  replaceByStateHook(basicDataDao(), list);
}
void BasBL::insertBasicDataItemList(std::span<const entity::BasicDataItem> list) {
  replaceByStateHook(basicDataItemDao(), list);
}
void BasBL::insertStoreTerminalBasicDataList(
    std::span<const entity::StoreTerminalBasicData> list) {
  replaceByStateHook(storeTerminalBasicDataDao(), list);
}
void BasBL::insertStoreTerminalBasicDataItemList(
    std::span<const entity::StoreTerminalBasicDataItem> list) {
  // Settings rows with a pending local change win over the download.
  protectedReplaceByStateHook(storeTerminalBasicDataItemDao(), list);
}
void BasBL::insertI18NTermList(std::span<const entity::I18NTerm> list) {
  replaceByStateHook(i18NTermDao(), list);
}
void BasBL::insertTemplateItemList(std::span<const entity::TemplateItem> list) {
  protectedReplaceByStateHook(templateItemDao(), list);
}
void BasBL::insertAdminUserList(std::span<const entity::AdminUser> list) {
  replaceByStateHook(adminUserDao(), list);
}
void BasBL::insertEmployeeAuthorityList(std::span<const entity::EmployeeAuthority> list) {
  replaceByStateHook(employeeAuthorityDao(), list);
}
void BasBL::insertKitchenMemoGroupList(std::span<const entity::KitchenMemoGroup> list) {
  replaceByStateHook(kitchenMemoGroupDao(), list);
}
void BasBL::insertKitchenMemoList(std::span<const entity::KitchenMemo> list) {
  replaceByStateHook(kitchenMemoDao(), list);
}
void BasBL::insertMenuTemplateList(std::span<const entity::MenuTemplate> list) {
  replaceByStateHook(menuTemplateDao(), list);
}
void BasBL::insertMenuGroupList(std::span<const entity::MenuGroup> list) {
  replaceByStateHook(menuGroupDao(), list);
}
void BasBL::insertMenuGroupUseList(std::span<const entity::MenuGroupUse> list) {
  replaceByStateHook(menuGroupUseDao(), list);
}
void BasBL::insertMenuItemList(std::span<const entity::MenuItem> list) {
  // Every downloaded row is written first, "99" ones included; the sweep that follows then removes
  // every row marked for deletion, including rows marked before this download.
  merge(menuItemDao(), list, [&](dao::MenuItemDao& d) {
    d.insertAll(list);
    d.deleteAllMarkedForDeletion();
  });
}
void BasBL::insertSelfMenuGroupList(std::span<const entity::SelfMenuGroup> list) {
  // The span is wrapped as whole records so that both overloads share one path.
  plainReplaceHook(selfMenuGroupDao(), dao::WholeRecords<entity::SelfMenuGroup>(list));
}
void BasBL::insertSelfMenuGroupList(const dao::RecordParts<entity::SelfMenuGroup>& list) {
  plainReplaceHook(selfMenuGroupDao(), list);
}
void BasBL::insertSelfMenuItemList(std::span<const entity::SelfMenuItem> list) {
  // Rows with a pending local change are skipped; the others are written as they come, with no
  // special handling of state "99".
  merge(selfMenuItemDao(), list, [&](dao::SelfMenuItemDao& d) {
    const auto skip = pendingKeys(d);
    std::vector<entity::SelfMenuItem> kept;
    for (const auto& record : list)
      if (!skip.contains(keyOf(record))) kept.push_back(record);
    d.insertAll(kept);
  });
}
void BasBL::insertItemOptionList(std::span<const entity::ItemOption> list) {
  plainReplaceHook(itemOptionDao(), dao::WholeRecords<entity::ItemOption>(list));
}
void BasBL::insertItemOptionList(const dao::RecordParts<entity::ItemOption>& list) {
  plainReplaceHook(itemOptionDao(), list);
}
void BasBL::insertOptionGroupList(std::span<const entity::OptionGroup> list) {
  plainReplaceHook(optionGroupDao(), dao::WholeRecords<entity::OptionGroup>(list));
}
void BasBL::insertOptionGroupList(const dao::RecordParts<entity::OptionGroup>& list) {
  plainReplaceHook(optionGroupDao(), list);
}
void BasBL::insertOptionEntityList(std::span<const entity::OptionEntity> list) {
  plainReplaceHook(optionEntityDao(), dao::WholeRecords<entity::OptionEntity>(list));
}
void BasBL::insertOptionEntityList(const dao::RecordParts<entity::OptionEntity>& list) {
  plainReplaceHook(optionEntityDao(), list);
}
void BasBL::insertSetEntityList(std::span<const entity::SetEntity> list) {
  plainReplaceHook(setEntityDao(), dao::WholeRecords<entity::SetEntity>(list));
}
void BasBL::insertSetEntityList(const dao::RecordParts<entity::SetEntity>& list) {
  plainReplaceHook(setEntityDao(), list);
}
void BasBL::insertStorePlaceList(std::span<const entity::StorePlace> list) {
  // Store places keep pending local changes like the settings rows.
  protectedReplaceByStateHook(storePlaceDao(), list);
}
void BasBL::insertStoreList(std::span<const entity::Store> list) {
  // The store rows are merged row by row, so a pending local edit of the store is kept.
  rowByRowHook(storeDao(), list);
}
void BasBL::insertStoreTerminalList(std::span<const entity::StoreTerminal> list) {
  rowByRowHook(storeTerminalDao(), list);
}

}  // namespace pelmo
