/*
 * Converts downloaded protobuf rows into engine records by reflection and gives each table to its
 * business-logic insert hook. For each record type, the field names from PELMO_DEFINE_FIELD_NAMES
 * are paired once, by name, with wire fields. readRows copies only the values whose wire type fits
 * the record field. processAllTables and processItemTables register one table per addTable call on
 * a TableImport running on the engine's workers, then await it. The _get...List readers convert a
 * whole list at once, and the watermarks come from BasBL one table at a time.
 */
#include "sync/DownloadService.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/EmployeeBL.h"
#include "Database/BusinessLogic/ItemBL.h"
#include "Database/BusinessLogic/TableBL.h"
#include "Engine.h"
#include "Util/TLog.h"
#include "sync/FieldNames.h"
#include "sync/TableImport.h"

namespace pelmo {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

// Record fields whose wire field is named differently.
std::string_view wireName(std::string_view field) {
  // Only these two names differ on the wire; every other record field is looked up under its own
  // name. "template" is a C++ keyword, so the record field carries a trailing underscore.
  if (field == "kitchenMemoContent") return "kitchenMemo";
  if (field == "template_") return "template";
  return field;
}

// The wire field of each record field, none where the wire carries no such value.
template <std::size_t N>
std::array<const FieldDescriptor*, N> pairFields(const Descriptor* message,
                                                 const std::array<std::string_view, N>& names) {
  // Value-initialised to null pointers. FindFieldByName gives null for a name the message lacks,
  // and readRows skips such columns, so the record keeps its default.
  std::array<const FieldDescriptor*, N> fields{};
  for (std::size_t i = 0; i < N; ++i)
    fields[i] = message->FindFieldByName(std::string(wireName(names[i])));
  return fields;
}

// The record field names of each master record, in column order.
PELMO_DEFINE_FIELD_NAMES(PELMO_MASTER_TABLES)

// Converts rows [begin, end) into out[0 .. end - begin).
template <class R, class M>
void readRows(const WireRows<M>& rows, int begin, int end, R* out) {
  // Columns are matched to wire fields by position through the running index i, so each column
  // needs exactly one name.
  static_assert(FieldNames<R>::names.size() == R::kColumns.size());
  // A function-local static per (R, M) pair: the descriptor lookup runs once, on first use, and
  // C++ makes that initialisation thread-safe for parts converted on several workers.
  static const auto fields = pairFields(M::descriptor(), FieldNames<R>::names);
  const auto* reflection = M::GetReflection();
  // GetStringReference may return a reference into scratch rather than into the message. Assigning
  // it copies the text into the record before the next field reuses scratch.
  std::string scratch;
  for (int r = begin; r < end; ++r) {
    const M& row = rows.Get(r);
    R& record = out[r - begin];
    // i follows forEachField's visit order, which must match the order of FieldNames<R>::names for
    // each value to land in the right column.
    std::size_t i = 0;
    R::forEachField(record, [&](auto& value) {
      const FieldDescriptor* field = fields[i++];
      if (field == nullptr) return;
      using F = std::decay_t<decltype(value)>;
      // A type mismatch leaves the value untouched instead of converting it. E.g. a double wire
      // field paired with an optional<int64_t> column leaves that column at its default.
      const auto type = field->cpp_type();
      if constexpr (std::is_same_v<F, std::optional<std::string>> ||
                    std::is_same_v<F, std::string>) {
        if (type == FieldDescriptor::CPPTYPE_STRING)
          value = reflection->GetStringReference(row, field, &scratch);
      } else if constexpr (std::is_same_v<F, std::optional<std::int64_t>>) {
        // int32 widens to int64; unsigned wire types are not read.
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
    // Runs after every field of the row is read, so createId sees the downloaded values.
    if constexpr (std::is_same_v<R, entity::MenuGroupUse>) record.createId();
  }
}

template <class R, class M>
std::vector<R> readAll(const WireRows<M>& rows) {
  // RepeatedPtrField::size() is an int, hence the cast. The records are default-constructed and
  // then overwritten in place by readRows.
  std::vector<R> records(static_cast<std::size_t>(rows.size()));
  readRows(rows, 0, rows.size(), records.data());
  return records;
}

// The hook `method` of `bl`, taking the whole table or its parts as they become ready.
template <class BL, class R>
auto whole(BL& bl, void (BL::*method)(std::span<const R>)) {
  // bl is captured by reference, so the hook is valid only while that object lives. Every caller
  // here passes an instance() singleton.
  return [&bl, method](std::span<const R> list) { (bl.*method)(list); };
}
template <class BL, class R>
auto parted(BL& bl, void (BL::*method)(const dao::RecordParts<R>&)) {
  // A parted hook receives dao::RecordParts, the table as a set of converted parts, instead of one
  // contiguous span.
  return [&bl, method](const dao::RecordParts<R>& list) { (bl.*method)(list); };
}

// Each table is converted in parts small enough to spread evenly over the workers, so the
// first part of the first large table is ready soon.
template <class R, class M, class Hook>
void addTable(TableImport& import, std::string_view name, const WireRows<M>& rows,
              std::vector<R> (*)(const WireRows<M>&), Hook hook) {
  import.add<R>(name, static_cast<std::size_t>(rows.size()),
                [&rows](std::size_t begin, std::size_t end, R* out) {
                  // rows is captured by reference, so the message must outlive the import's run.
                  // The unnamed reader parameter only fixes R for the call; conversion goes
                  // through readRows, one part [begin, end) at a time.
                  readRows(rows, static_cast<int>(begin), static_cast<int>(end), out);
},
                std::move(hook));
}  // namespace

}  // namespace pelmo

// This request order differs from the snapshot order of PELMO_MASTER_TABLES. For example,
// BasicData is second here but twelfth there. lastModifiedAll follows this order.
const std::array<std::string, 31>& DownloadService::tableNames() {
  static const std::array<std::string, 31> names = {"AccountSubject",
                                                    "BasicData",
                                                    "BasicDataItem",
                                                    "StoreTerminalBasicData",
                                                    "StoreTerminalBasicDataItem",
                                                    "I18NTerm",
                                                    "EmployeeGroup",
                                                    "Employee",
                                                    "TableGroup",
                                                    "Table",
                                                    "TableDetail",
                                                    "KitchenMemoGroup",
                                                    "KitchenMemo",
                                                    "ItemGroup",
                                                    "Item",
                                                    "MenuGroup",
                                                    "MenuGroupUse",
                                                    "MenuItem",
                                                    "Store",
                                                    "AdminUser",
                                                    "StoreTerminal",
                                                    "EmployeeAuthority",
                                                    "OptionGroup",
                                                    "OptionEntity",
                                                    "SetEntity",
                                                    "ItemOption",
                                                    "SelfMenuGroup",
                                                    "SelfMenuItem",
                                                    "TemplateItem",
                                                    "StorePlace",
                                                    "MenuTemplate"};
  return names;
}

// Returns a fresh vector on each call, in the same order in which processItemTables registers its
// tables.
std::vector<std::string> DownloadService::menuTableNames() {
  return {"MenuGroupUse", "MenuGroup",    "MenuItem",  "Item",       "ItemGroup",
          "OptionGroup",  "OptionEntity", "SetEntity", "ItemOption", "MenuTemplate"};
}

asio::awaitable<std::vector<std::string>> DownloadService::lastModifiedAll() {
  std::vector<std::string> stamps;
  // Each watermark is awaited before the next is read, so stamps[i] belongs to tableNames()[i].
  for (const std::string& name : tableNames()) stamps.push_back(co_await lastModified(name));
  co_return stamps;
}

asio::awaitable<std::string> DownloadService::lastModified(std::string name) {
  // The read is synchronous inside the coroutine; nothing suspends.
  co_return BasBL::instance().getLastModified(name);
}

asio::awaitable<void> DownloadService::processAllTables(const api::v1::table::AllTables& t) {
  // Conversion runs on the engine's worker pool; kTag labels the import's log lines.
  TableImport steps(Engine::instance().workers(), kTag);
  BasBL& bas = BasBL::instance();
  addTable(steps, "AccountSubject", t.accountsubject(), &_getAccountSubjectList,
           whole(bas, &BasBL::insertAccountList));
  addTable(steps, "BasicDataItem", t.basicdataitem(), &_getBasicDataItemList,
           whole(bas, &BasBL::insertBasicDataItemList));
  addTable(steps, "StoreTerminalBasicData", t.storeterminalbasicdata(),
           &_getStoreTerminalBasicDataList, whole(bas, &BasBL::insertStoreTerminalBasicDataList));
  addTable(steps, "StoreTerminalBasicDataItem", t.storeterminalbasicdataitem(),
           &_getStoreTerminalBasicDataItemList,
           whole(bas, &BasBL::insertStoreTerminalBasicDataItemList));
  addTable(steps, "I18NTerm", t.i18nterm(), &_getI18NTermList,
           whole(bas, &BasBL::insertI18NTermList));
  addTable(steps, "EmployeeGroup", t.employeegroup(), &_getEmployeeGroupList,
           whole(EmployeeBL::instance(), &EmployeeBL::insertEmployeeGroupList));
  addTable(steps, "Employee", t.employee(), &_getEmployeeList,
           whole(EmployeeBL::instance(), &EmployeeBL::insertEmployeeList));
  addTable(steps, "EmployeeAuthority", t.employeeauthority(), &_getEmployeeAuthorityList,
           whole(bas, &BasBL::insertEmployeeAuthorityList));
  addTable(steps, "TableDetail", t.tabledetail(), &_getTableDetailList,
           whole(TableBL::instance(), &TableBL::insertTableDetailList));
  addTable(steps, "TableGroup", t.tablegroup(), &_getTableGroupList,
           whole(TableBL::instance(), &TableBL::insertTableGroupList));
  addTable(steps, "Table", t.table(), &_getTableList,
           whole(TableBL::instance(), &TableBL::insertTableList));
  addTable(steps, "BasicData", t.basicdata(), &_getBasicDataList,
           whole(bas, &BasBL::insertBasicDataList));
  addTable(steps, "StoreTerminal", t.storeterminal(), &_getStoreTerminalList,
           whole(bas, &BasBL::insertStoreTerminalList));
  addTable(steps, "KitchenMemoGroup", t.kitchenmemogroup(), &_getKitchenMemoGroupList,
           whole(bas, &BasBL::insertKitchenMemoGroupList));
  addTable(steps, "KitchenMemo", t.kitchenmemo(), &_getKitchenMemoList,
           whole(bas, &BasBL::insertKitchenMemoList));
  // ItemGroup and Item use lambdas that look up ItemBL::instance() when the hook runs, rather than
  // binding an object reference at registration as whole and parted do.
  addTable(steps, "ItemGroup", t.itemgroup(), &_getItemGroupList,
           [](const dao::RecordParts<entity::ItemGroup>& list) {
             ItemBL::instance().insertItemGroupList(list);
           });
  addTable(steps, "Item", t.item(), &_getItemList, [](const dao::RecordParts<entity::Item>& list) {
    ItemBL::instance().insertItemList(list);
  });
  addTable(steps, "OptionGroup", t.optiongroup(), &_getOptionGroupList,
           parted(bas, &BasBL::insertOptionGroupList));
  addTable(steps, "OptionEntity", t.optionentity(), &_getOptionEntityList,
           parted(bas, &BasBL::insertOptionEntityList));
  addTable(steps, "SetEntity", t.setentity(), &_getSetEntityList,
           parted(bas, &BasBL::insertSetEntityList));
  addTable(steps, "ItemOption", t.itemoption(), &_getItemOptionList,
           parted(bas, &BasBL::insertItemOptionList));
  addTable(steps, "MenuGroup", t.menugroup(), &_getMenuGroupList,
           whole(bas, &BasBL::insertMenuGroupList));
  addTable(steps, "MenuGroupUse", t.menugroupuse(), &_getMenuGroupUseList,
           whole(bas, &BasBL::insertMenuGroupUseList));
  addTable(steps, "MenuItem", t.menuitem(), &_getMenuItemList,
           whole(bas, &BasBL::insertMenuItemList));
  addTable(steps, "Store", t.store(), &_getStoreList, whole(bas, &BasBL::insertStoreList));
  addTable(steps, "AdminUser", t.adminuser(), &_getAdminUserList,
           whole(bas, &BasBL::insertAdminUserList));
  addTable(steps, "SelfMenuGroup", t.selfmenugroup(), &_getSelfMenuGroupList,
           parted(bas, &BasBL::insertSelfMenuGroupList));
  addTable(steps, "SelfMenuItem", t.selfmenuitem(), &_getSelfMenuItemList,
           whole(bas, &BasBL::insertSelfMenuItemList));
  addTable(steps, "TemplateItem", t.templateitem(), &_getTemplateItemList,
           whole(bas, &BasBL::insertTemplateItemList));
  addTable(steps, "StorePlace", t.storeplace(), &_getStorePlaceList,
           whole(bas, &BasBL::insertStorePlaceList));
  addTable(steps, "MenuTemplate", t.menutemplate(), &_getMenuTemplateList,
           whole(bas, &BasBL::insertMenuTemplateList));
  // t is a reference parameter that every registered reader reads part by part. The caller must
  // therefore keep the snapshot alive until this co_await completes.
  co_await steps.run(false);
}

asio::awaitable<void> DownloadService::processItemTables(const api::v1::ItemData::Content& c) {
  TableImport steps(Engine::instance().workers(), kTag);
  BasBL& bas = BasBL::instance();
  // Only the ten menu tables are registered, in the same order as menuTableNames().
  addTable(steps, "MenuGroupUse", c.menugroupuse(), &_getMenuGroupUseList,
           whole(bas, &BasBL::insertMenuGroupUseList));
  addTable(steps, "MenuGroup", c.menugroup(), &_getMenuGroupList,
           whole(bas, &BasBL::insertMenuGroupList));
  addTable(steps, "MenuItem", c.menuitem(), &_getMenuItemList,
           whole(bas, &BasBL::insertMenuItemList));
  addTable(steps, "Item", c.item(), &_getItemList, [](const dao::RecordParts<entity::Item>& list) {
    ItemBL::instance().insertItemList(list);
  });
  addTable(steps, "ItemGroup", c.itemgroup(), &_getItemGroupList,
           [](const dao::RecordParts<entity::ItemGroup>& list) {
             ItemBL::instance().insertItemGroupList(list);
           });
  addTable(steps, "OptionGroup", c.optiongroup(), &_getOptionGroupList,
           parted(bas, &BasBL::insertOptionGroupList));
  addTable(steps, "OptionEntity", c.optionentity(), &_getOptionEntityList,
           parted(bas, &BasBL::insertOptionEntityList));
  addTable(steps, "SetEntity", c.setentity(), &_getSetEntityList,
           parted(bas, &BasBL::insertSetEntityList));
  addTable(steps, "ItemOption", c.itemoption(), &_getItemOptionList,
           parted(bas, &BasBL::insertItemOptionList));
  addTable(steps, "MenuTemplate", c.menutemplate(), &_getMenuTemplateList,
           whole(bas, &BasBL::insertMenuTemplateList));
  // Differs from processAllTables only in the flag given to run: true here, false there.
  co_await steps.run(true);
}

// Each generated reader converts the whole list in one call on the calling thread, outside
// TableImport. There is one reader for each X entry of PELMO_MASTER_TABLES, 31 in all.
#define PELMO_DEFINE_READER(Name, Table)                       \
  std::vector<entity::Name> DownloadService::_get##Name##List( \
      const WireRows<api::v1::table::Name>& rows) {            \
    return readAll<entity::Name>(rows);                        \
  }
PELMO_MASTER_TABLES(PELMO_DEFINE_READER)
#undef PELMO_DEFINE_READER

}  // namespace pelmo
