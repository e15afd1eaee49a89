#include "sync/DownloadService.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <stdexcept>
#include <type_traits>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/Dao/EmployeeDao.h"
#include "Database/Dao/EmployeeGroupDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "Database/Dao/TableDao.h"
#include "Database/Dao/TableDetailDao.h"
#include "Database/Dao/TableGroupDao.h"
#include "Database/Sqlite/Transaction.h"
#include "Util/TLog.h"

namespace pelmo {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

constexpr const char* kTag = "DownloadService";

// Record fields whose wire field is named differently.
std::string_view wireName(std::string_view field) {
  if (field == "kitchenMemoContent") return "kitchenMemo";
  if (field == "template_") return "template";
  return field;
}

// The wire field of each record field, none where the wire carries no such value.
template <std::size_t N>
std::array<const FieldDescriptor*, N> pairFields(const Descriptor* message,
                                                 const std::array<std::string_view, N>& names) {
  std::array<const FieldDescriptor*, N> fields{};
  for (std::size_t i = 0; i < N; ++i)
    fields[i] = message->FindFieldByName(std::string(wireName(names[i])));
  return fields;
}

template <class R, class M, std::size_t N>
std::vector<R> readRows(const WireRows<M>& rows, const std::array<std::string_view, N>& names) {
  static_assert(N == R::kColumns.size());
  static const auto fields = pairFields(M::descriptor(), names);
  const auto* reflection = M::GetReflection();
  std::vector<R> records;
  records.reserve(static_cast<std::size_t>(rows.size()));
  std::string scratch;
  for (const M& row : rows) {
    R& record = records.emplace_back();
    std::size_t i = 0;
    R::forEachField(record, [&](auto& value) {
      const FieldDescriptor* field = fields[i++];
      if (field == nullptr) return;
      using F = std::decay_t<decltype(value)>;
      const auto type = field->cpp_type();
      if constexpr (std::is_same_v<F, std::optional<std::string>> ||
                    std::is_same_v<F, std::string>) {
        if (type == FieldDescriptor::CPPTYPE_STRING)
          value = reflection->GetStringReference(row, field, &scratch);
      } else if constexpr (std::is_same_v<F, std::optional<std::int64_t>>) {
        if (type == FieldDescriptor::CPPTYPE_INT32)
          value = reflection->GetInt32(row, field);
        else if (type == FieldDescriptor::CPPTYPE_INT64)
          value = reflection->GetInt64(row, field);
      } else if constexpr (std::is_same_v<F, std::optional<double>>) {
        if (type == FieldDescriptor::CPPTYPE_DOUBLE) value = reflection->GetDouble(row, field);
      } else if constexpr (std::is_same_v<F, std::optional<bool>> || std::is_same_v<F, bool>) {
        if (type == FieldDescriptor::CPPTYPE_BOOL) value = reflection->GetBool(row, field);
      }
    });
    // The rows come from the back office, so they match it.
    if constexpr (requires { record.synchronizedYn; }) record.synchronizedYn = true;
    if constexpr (std::is_same_v<R, entity::MenuGroupUse>) record.createId();
  }
  return records;
}

// Stand-ins for the hooks of the item, employee and table logic, which own those tables:
// items, groups and employees are stored as they come (deleted rows too, which the
// lookups leave out); the table master data drops the rows deleted on the back office.
template <class Dao, class R>
void storeAsTheyCome(Dao& dao, const std::vector<R>& list) {
  if (list.empty()) return;
  sqlite::Transaction transaction(dao.database());
  dao.insertAll(list);
  transaction.commit();
}

template <class Dao, class R>
void storeByState(Dao& dao, const std::vector<R>& list) {
  if (list.empty()) return;
  std::vector<R> deleted, kept;
  for (const R& r : list) (r.stateCode && *r.stateCode == "99" ? deleted : kept).push_back(r);
  sqlite::Transaction transaction(dao.database());
  dao.deleteAll(deleted);
  dao.insertAll(kept);
  transaction.commit();
}

// Between two tables, so other engine work runs while a large snapshot is stored.
asio::awaitable<void> yieldToLoop() {
  auto executor = co_await asio::this_coro::executor;
  co_await asio::post(executor, asio::use_awaitable);
}

template <class M, class Reader, class Hook>
void storeTable(std::string_view name, const WireRows<M>& rows, Reader reader, Hook hook,
                bool skipEmpty) {
  if (skipEmpty && rows.empty()) return;
  TLog::d(kTag, fmt::format("{} count: {}", name, rows.size()));
  hook(reader(rows));
}

}  // namespace

const std::array<std::string, 31>& DownloadService::tableNames() {
  static const std::array<std::string, 31> names = {
      "AccountSubject", "BasicData",         "BasicDataItem",  "StoreTerminalBasicData",
      "StoreTerminalBasicDataItem",          "I18NTerm",       "EmployeeGroup",
      "Employee",       "TableGroup",        "Table",          "TableDetail",
      "KitchenMemoGroup",                    "KitchenMemo",    "ItemGroup",
      "Item",           "MenuGroup",         "MenuGroupUse",   "MenuItem",
      "Store",          "AdminUser",         "StoreTerminal",  "EmployeeAuthority",
      "OptionGroup",    "OptionEntity",      "SetEntity",      "ItemOption",
      "SelfMenuGroup",  "SelfMenuItem",      "TemplateItem",   "StorePlace",
      "MenuTemplate"};
  return names;
}

std::vector<std::string> DownloadService::menuTableNames() {
  return {"MenuGroupUse", "MenuGroup",    "MenuItem",  "Item",       "ItemGroup",
          "OptionGroup",  "OptionEntity", "SetEntity", "ItemOption", "MenuTemplate"};
}

asio::awaitable<std::vector<std::string>> DownloadService::lastModifiedAll() {
  std::vector<std::string> stamps;
  for (const std::string& name : tableNames()) stamps.push_back(co_await lastModified(name));
  co_return stamps;
}

asio::awaitable<std::string> DownloadService::lastModified(std::string name) {
  co_return BasBL::instance().getLastModified(name);
}

asio::awaitable<void> DownloadService::processAllTables(const api::v1::table::AllTables& t) {
  BasBL& bas = BasBL::instance();
  auto B = [&bas](auto method) { return [&bas, method](const auto& list) { (bas.*method)(list); }; };
  storeTable("AccountSubject", t.accountsubject(), &_getAccountSubjectList,
                      B(&BasBL::insertAccountList), false);
  co_await yieldToLoop();
  storeTable("BasicDataItem", t.basicdataitem(), &_getBasicDataItemList,
                      B(&BasBL::insertBasicDataItemList), false);
  co_await yieldToLoop();
  storeTable("StoreTerminalBasicData", t.storeterminalbasicdata(),
                      &_getStoreTerminalBasicDataList, B(&BasBL::insertStoreTerminalBasicDataList),
                      false);
  co_await yieldToLoop();
  storeTable("StoreTerminalBasicDataItem", t.storeterminalbasicdataitem(),
                      &_getStoreTerminalBasicDataItemList,
                      B(&BasBL::insertStoreTerminalBasicDataItemList), false);
  co_await yieldToLoop();
  storeTable("I18NTerm", t.i18nterm(), &_getI18NTermList, B(&BasBL::insertI18NTermList),
                      false);
  co_await yieldToLoop();
  storeTable(
      "EmployeeGroup", t.employeegroup(), &_getEmployeeGroupList,
      [](const auto& list) { storeAsTheyCome(BaseBL::employeeGroupDao(), list); }, false);
  co_await yieldToLoop();
  storeTable(
      "Employee", t.employee(), &_getEmployeeList,
      [](const auto& list) { storeAsTheyCome(BaseBL::employeeDao(), list); }, false);
  co_await yieldToLoop();
  storeTable("EmployeeAuthority", t.employeeauthority(), &_getEmployeeAuthorityList,
                      B(&BasBL::insertEmployeeAuthorityList), false);
  co_await yieldToLoop();
  storeTable(
      "TableDetail", t.tabledetail(), &_getTableDetailList,
      [](const auto& list) { storeByState(BaseBL::tableDetailDao(), list); }, false);
  co_await yieldToLoop();
  storeTable(
      "TableGroup", t.tablegroup(), &_getTableGroupList,
      [](const auto& list) { storeByState(BaseBL::tableGroupDao(), list); }, false);
  co_await yieldToLoop();
  storeTable(
      "Table", t.table(), &_getTableList,
      [](const auto& list) { storeByState(BaseBL::tableDao(), list); }, false);
  co_await yieldToLoop();
  storeTable("BasicData", t.basicdata(), &_getBasicDataList,
                      B(&BasBL::insertBasicDataList), false);
  co_await yieldToLoop();
  storeTable("StoreTerminal", t.storeterminal(), &_getStoreTerminalList,
                      B(&BasBL::insertStoreTerminalList), false);
  co_await yieldToLoop();
  storeTable("KitchenMemoGroup", t.kitchenmemogroup(), &_getKitchenMemoGroupList,
                      B(&BasBL::insertKitchenMemoGroupList), false);
  co_await yieldToLoop();
  storeTable("KitchenMemo", t.kitchenmemo(), &_getKitchenMemoList,
                      B(&BasBL::insertKitchenMemoList), false);
  co_await yieldToLoop();
  storeTable(
      "ItemGroup", t.itemgroup(), &_getItemGroupList,
      [](const auto& list) { storeAsTheyCome(BaseBL::itemGroupDao(), list); }, false);
  co_await yieldToLoop();
  storeTable(
      "Item", t.item(), &_getItemList,
      [](const auto& list) { storeAsTheyCome(BaseBL::itemDao(), list); }, false);
  co_await yieldToLoop();
  storeTable("OptionGroup", t.optiongroup(), &_getOptionGroupList,
                      B(&BasBL::insertOptionGroupList), false);
  co_await yieldToLoop();
  storeTable("OptionEntity", t.optionentity(), &_getOptionEntityList,
                      B(&BasBL::insertOptionEntityList), false);
  co_await yieldToLoop();
  storeTable("SetEntity", t.setentity(), &_getSetEntityList,
                      B(&BasBL::insertSetEntityList), false);
  co_await yieldToLoop();
  storeTable("ItemOption", t.itemoption(), &_getItemOptionList,
                      B(&BasBL::insertItemOptionList), false);
  co_await yieldToLoop();
  storeTable("MenuGroup", t.menugroup(), &_getMenuGroupList,
                      B(&BasBL::insertMenuGroupList), false);
  co_await yieldToLoop();
  storeTable("MenuGroupUse", t.menugroupuse(), &_getMenuGroupUseList,
                      B(&BasBL::insertMenuGroupUseList), false);
  co_await yieldToLoop();
  storeTable("MenuItem", t.menuitem(), &_getMenuItemList, B(&BasBL::insertMenuItemList),
                      false);
  co_await yieldToLoop();
  storeTable("Store", t.store(), &_getStoreList, B(&BasBL::insertStoreList), false);
  co_await yieldToLoop();
  storeTable("AdminUser", t.adminuser(), &_getAdminUserList,
                      B(&BasBL::insertAdminUserList), false);
  co_await yieldToLoop();
  storeTable("SelfMenuGroup", t.selfmenugroup(), &_getSelfMenuGroupList,
                      B(&BasBL::insertSelfMenuGroupList), false);
  co_await yieldToLoop();
  storeTable("SelfMenuItem", t.selfmenuitem(), &_getSelfMenuItemList,
                      B(&BasBL::insertSelfMenuItemList), false);
  co_await yieldToLoop();
  storeTable("TemplateItem", t.templateitem(), &_getTemplateItemList,
                      B(&BasBL::insertTemplateItemList), false);
  co_await yieldToLoop();
  storeTable("StorePlace", t.storeplace(), &_getStorePlaceList,
                      B(&BasBL::insertStorePlaceList), false);
  co_await yieldToLoop();
  storeTable("MenuTemplate", t.menutemplate(), &_getMenuTemplateList,
                      B(&BasBL::insertMenuTemplateList), false);
  co_await yieldToLoop();
}

asio::awaitable<void> DownloadService::processItemTables(const api::v1::ItemData::Content& c) {
  BasBL& bas = BasBL::instance();
  auto B = [&bas](auto method) { return [&bas, method](const auto& list) { (bas.*method)(list); }; };
  storeTable("MenuGroupUse", c.menugroupuse(), &_getMenuGroupUseList,
                      B(&BasBL::insertMenuGroupUseList), true);
  co_await yieldToLoop();
  storeTable("MenuGroup", c.menugroup(), &_getMenuGroupList,
                      B(&BasBL::insertMenuGroupList), true);
  co_await yieldToLoop();
  storeTable("MenuItem", c.menuitem(), &_getMenuItemList, B(&BasBL::insertMenuItemList),
                      true);
  co_await yieldToLoop();
  storeTable(
      "Item", c.item(), &_getItemList,
      [](const auto& list) { storeAsTheyCome(BaseBL::itemDao(), list); }, true);
  co_await yieldToLoop();
  storeTable(
      "ItemGroup", c.itemgroup(), &_getItemGroupList,
      [](const auto& list) { storeAsTheyCome(BaseBL::itemGroupDao(), list); }, true);
  co_await yieldToLoop();
  storeTable("OptionGroup", c.optiongroup(), &_getOptionGroupList,
                      B(&BasBL::insertOptionGroupList), true);
  co_await yieldToLoop();
  storeTable("OptionEntity", c.optionentity(), &_getOptionEntityList,
                      B(&BasBL::insertOptionEntityList), true);
  co_await yieldToLoop();
  storeTable("SetEntity", c.setentity(), &_getSetEntityList,
                      B(&BasBL::insertSetEntityList), true);
  co_await yieldToLoop();
  storeTable("ItemOption", c.itemoption(), &_getItemOptionList,
                      B(&BasBL::insertItemOptionList), true);
  co_await yieldToLoop();
  storeTable("MenuTemplate", c.menutemplate(), &_getMenuTemplateList,
                      B(&BasBL::insertMenuTemplateList), true);
  co_await yieldToLoop();
}

#define PELMO_FIELD_NAME(column, field, kind) std::string_view(#field),
#define PELMO_DEFINE_READER(Name, Table)                                                       \
  std::vector<entity::Name> DownloadService::_get##Name##List(                                 \
      const WireRows<api::v1::table::Name>& rows) {                                            \
    static constexpr std::array names = {PELMO_COLUMNS_##Table(PELMO_FIELD_NAME)};             \
    return readRows<entity::Name>(rows, names);                                                \
  }
PELMO_MASTER_TABLES(PELMO_DEFINE_READER)
#undef PELMO_DEFINE_READER
#undef PELMO_FIELD_NAME

}  // namespace pelmo
