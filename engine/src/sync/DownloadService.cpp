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
#include "Engine.h"
#include "Database/BusinessLogic/EmployeeBL.h"
#include "Database/BusinessLogic/ItemBL.h"
#include "Database/BusinessLogic/TableBL.h"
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

// The record field names of each master record, in column order.
template <class R>
struct FieldNames;
#define PELMO_FIELD_NAME(column, field, kind) std::string_view(#field),
#define PELMO_DEFINE_FIELD_NAMES(Name, Table)                                      \
  template <>                                                                      \
  struct FieldNames<entity::Name> {                                                \
    static constexpr std::array names = {PELMO_COLUMNS_##Table(PELMO_FIELD_NAME)}; \
  };
PELMO_MASTER_TABLES(PELMO_DEFINE_FIELD_NAMES)
#undef PELMO_DEFINE_FIELD_NAMES
#undef PELMO_FIELD_NAME

// Converts rows [begin, end) into out[0 .. end - begin).
template <class R, class M>
void readRows(const WireRows<M>& rows, int begin, int end, R* out) {
  static_assert(FieldNames<R>::names.size() == R::kColumns.size());
  static const auto fields = pairFields(M::descriptor(), FieldNames<R>::names);
  const auto* reflection = M::GetReflection();
  std::string scratch;
  for (int r = begin; r < end; ++r) {
    const M& row = rows.Get(r);
    R& record = out[r - begin];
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
}

template <class R, class M>
std::vector<R> readAll(const WireRows<M>& rows) {
  std::vector<R> records(static_cast<std::size_t>(rows.size()));
  readRows(rows, 0, rows.size(), records.data());
  return records;
}

// Between two tables, so other engine work runs while a large snapshot is stored.
asio::awaitable<void> yieldToLoop() {
  auto executor = co_await asio::this_coro::executor;
  co_await asio::post(executor, asio::use_awaitable);
}

// The records of one table, built by the conversion parts: each part constructs and fills
// its own range on its worker, so the tens of megabytes of a large table are first touched
// there, several parts at once, and not on the engine thread before any part can start.
template <class R>
class Records {
 public:
  explicit Records(std::size_t size)
      : records_(std::allocator<R>().allocate(size)), size_(size), built_(size, 0) {}
  ~Records() {
    for (std::size_t i = 0; i < size_; ++i)
      if (built_[i]) std::destroy_at(records_ + i);
    std::allocator<R>().deallocate(records_, size_);
  }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  // Constructs the records [begin, end) and returns the first; one part per range, and no
  // range is used before its part has returned.
  R* build(std::size_t begin, std::size_t end) {
    std::uninitialized_value_construct(records_ + begin, records_ + end);
    std::fill(built_.begin() + static_cast<std::ptrdiff_t>(begin),
              built_.begin() + static_cast<std::ptrdiff_t>(end), 1);
    return records_ + begin;
  }
  std::span<const R> all() const { return {records_, size_}; }

 private:
  R* records_;
  std::size_t size_;
  std::vector<unsigned char> built_;  // not vector<bool>: the parts write it at once
};

// One table of a download: its rows converted to records (on a worker) and then handed
// to its hook (on the engine thread).
struct TableStep {
  std::string_view name;
  int rows = 0;
  std::vector<std::function<void()>> convert;  // the parts, each on a worker of its own
  std::function<void()> store;
};

// A large table is converted in parts at once, small enough to spread evenly over the
// workers, so the first table is ready sooner.
constexpr int kRowsPerPart = 2048;

template <class R, class M, class Hook>
TableStep step(std::string_view name, const WireRows<M>& rows,
               std::vector<R> (*)(const WireRows<M>&), Hook hook) {
  auto records = std::make_shared<Records<R>>(static_cast<std::size_t>(rows.size()));
  TableStep s{name, rows.size(), {}, [records, hook] { hook(records->all()); }};
  for (int begin = 0; begin < rows.size(); begin += kRowsPerPart) {
    const int end = std::min(rows.size(), begin + kRowsPerPart);
    s.convert.push_back([records, &rows, begin, end] {
      readRows(rows, begin, end,
               records->build(static_cast<std::size_t>(begin), static_cast<std::size_t>(end)));
    });
  }
  return s;
}

// Converts every table at once on the worker pool, so reading a large table overlaps
// writing the ones before it, and stores them strictly in order, each completely before
// the next. The first failure stops the storing; the call returns only when no worker
// touches the rows any more.
asio::awaitable<void> runSteps(std::vector<TableStep> steps, bool skipEmpty) {
  auto executor = co_await asio::this_coro::executor;
  struct Progress {
    explicit Progress(asio::any_io_executor e, std::size_t n)
        : partsLeft(n, 0), errors(n), signal(e) {}
    std::vector<std::size_t> partsLeft;
    std::vector<std::exception_ptr> errors;
    asio::steady_timer signal;
  };
  auto progress = std::make_shared<Progress>(executor, steps.size());
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (skipEmpty && steps[k].rows == 0) continue;
    progress->partsLeft[k] = steps[k].convert.size();
    for (auto& part : steps[k].convert) {
      asio::post(Engine::instance().workers(), [progress, k, executor, part] {
        std::exception_ptr error;
        try {
          part();
        } catch (...) {
          error = std::current_exception();
        }
        asio::post(executor, [progress, k, error] {
          --progress->partsLeft[k];
          if (error && !progress->errors[k]) progress->errors[k] = error;
          progress->signal.cancel();
        });
      });
    }
  }
  std::exception_ptr failure;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    while (progress->partsLeft[k] > 0) {
      progress->signal.expires_at(asio::steady_timer::time_point::max());
      asio::error_code woken;
      co_await progress->signal.async_wait(asio::redirect_error(asio::use_awaitable, woken));
    }
    if (failure || (skipEmpty && steps[k].rows == 0)) continue;
    try {
      TLog::d(kTag, fmt::format("{} count: {}", steps[k].name, steps[k].rows));
      if (progress->errors[k]) std::rethrow_exception(progress->errors[k]);
      steps[k].store();
    } catch (...) {
      failure = std::current_exception();
      continue;
    }
    // Freeing a large table's records takes a while too: on a worker.
    asio::post(Engine::instance().workers(), [done = std::move(steps[k])] {});
    }
  if (failure) std::rethrow_exception(failure);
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
  std::vector<TableStep> steps;
  BasBL& bas = BasBL::instance();
  auto B = [&bas](auto method) { return [&bas, method](const auto& list) { (bas.*method)(list); }; };
  steps.push_back(step("AccountSubject", t.accountsubject(), &_getAccountSubjectList,
                      B(&BasBL::insertAccountList)));
  steps.push_back(step("BasicDataItem", t.basicdataitem(), &_getBasicDataItemList,
                      B(&BasBL::insertBasicDataItemList)));
  steps.push_back(step("StoreTerminalBasicData", t.storeterminalbasicdata(),
                      &_getStoreTerminalBasicDataList, B(&BasBL::insertStoreTerminalBasicDataList)));
  steps.push_back(step("StoreTerminalBasicDataItem", t.storeterminalbasicdataitem(),
                      &_getStoreTerminalBasicDataItemList,
                      B(&BasBL::insertStoreTerminalBasicDataItemList)));
  steps.push_back(step("I18NTerm", t.i18nterm(), &_getI18NTermList, B(&BasBL::insertI18NTermList)));
  steps.push_back(step(
      "EmployeeGroup", t.employeegroup(), &_getEmployeeGroupList,
      [](const auto& list) { EmployeeBL::instance().insertEmployeeGroupList(list); }));
  steps.push_back(step(
      "Employee", t.employee(), &_getEmployeeList,
      [](const auto& list) { EmployeeBL::instance().insertEmployeeList(list); }));
  steps.push_back(step("EmployeeAuthority", t.employeeauthority(), &_getEmployeeAuthorityList,
                      B(&BasBL::insertEmployeeAuthorityList)));
  steps.push_back(step(
      "TableDetail", t.tabledetail(), &_getTableDetailList,
      [](const auto& list) { TableBL::instance().insertTableDetailList(list); }));
  steps.push_back(step(
      "TableGroup", t.tablegroup(), &_getTableGroupList,
      [](const auto& list) { TableBL::instance().insertTableGroupList(list); }));
  steps.push_back(step(
      "Table", t.table(), &_getTableList,
      [](const auto& list) { TableBL::instance().insertTableList(list); }));
  steps.push_back(step("BasicData", t.basicdata(), &_getBasicDataList,
                      B(&BasBL::insertBasicDataList)));
  steps.push_back(step("StoreTerminal", t.storeterminal(), &_getStoreTerminalList,
                      B(&BasBL::insertStoreTerminalList)));
  steps.push_back(step("KitchenMemoGroup", t.kitchenmemogroup(), &_getKitchenMemoGroupList,
                      B(&BasBL::insertKitchenMemoGroupList)));
  steps.push_back(step("KitchenMemo", t.kitchenmemo(), &_getKitchenMemoList,
                      B(&BasBL::insertKitchenMemoList)));
  steps.push_back(step(
      "ItemGroup", t.itemgroup(), &_getItemGroupList,
      [](const auto& list) { ItemBL::instance().insertItemGroupList(list); }));
  steps.push_back(step(
      "Item", t.item(), &_getItemList,
      [](const auto& list) { ItemBL::instance().insertItemList(list); }));
  steps.push_back(step("OptionGroup", t.optiongroup(), &_getOptionGroupList,
                      B(&BasBL::insertOptionGroupList)));
  steps.push_back(step("OptionEntity", t.optionentity(), &_getOptionEntityList,
                      B(&BasBL::insertOptionEntityList)));
  steps.push_back(step("SetEntity", t.setentity(), &_getSetEntityList,
                      B(&BasBL::insertSetEntityList)));
  steps.push_back(step("ItemOption", t.itemoption(), &_getItemOptionList,
                      B(&BasBL::insertItemOptionList)));
  steps.push_back(step("MenuGroup", t.menugroup(), &_getMenuGroupList,
                      B(&BasBL::insertMenuGroupList)));
  steps.push_back(step("MenuGroupUse", t.menugroupuse(), &_getMenuGroupUseList,
                      B(&BasBL::insertMenuGroupUseList)));
  steps.push_back(step("MenuItem", t.menuitem(), &_getMenuItemList, B(&BasBL::insertMenuItemList)));
  steps.push_back(step("Store", t.store(), &_getStoreList, B(&BasBL::insertStoreList)));
  steps.push_back(step("AdminUser", t.adminuser(), &_getAdminUserList,
                      B(&BasBL::insertAdminUserList)));
  steps.push_back(step("SelfMenuGroup", t.selfmenugroup(), &_getSelfMenuGroupList,
                      B(&BasBL::insertSelfMenuGroupList)));
  steps.push_back(step("SelfMenuItem", t.selfmenuitem(), &_getSelfMenuItemList,
                      B(&BasBL::insertSelfMenuItemList)));
  steps.push_back(step("TemplateItem", t.templateitem(), &_getTemplateItemList,
                      B(&BasBL::insertTemplateItemList)));
  steps.push_back(step("StorePlace", t.storeplace(), &_getStorePlaceList,
                      B(&BasBL::insertStorePlaceList)));
  steps.push_back(step("MenuTemplate", t.menutemplate(), &_getMenuTemplateList,
                      B(&BasBL::insertMenuTemplateList)));
  co_await runSteps(std::move(steps), false);
}

asio::awaitable<void> DownloadService::processItemTables(const api::v1::ItemData::Content& c) {
  std::vector<TableStep> steps;
  BasBL& bas = BasBL::instance();
  auto B = [&bas](auto method) { return [&bas, method](const auto& list) { (bas.*method)(list); }; };
  steps.push_back(step("MenuGroupUse", c.menugroupuse(), &_getMenuGroupUseList,
                      B(&BasBL::insertMenuGroupUseList)));
  steps.push_back(step("MenuGroup", c.menugroup(), &_getMenuGroupList,
                      B(&BasBL::insertMenuGroupList)));
  steps.push_back(step("MenuItem", c.menuitem(), &_getMenuItemList, B(&BasBL::insertMenuItemList)));
  steps.push_back(step(
      "Item", c.item(), &_getItemList,
      [](const auto& list) { ItemBL::instance().insertItemList(list); }));
  steps.push_back(step(
      "ItemGroup", c.itemgroup(), &_getItemGroupList,
      [](const auto& list) { ItemBL::instance().insertItemGroupList(list); }));
  steps.push_back(step("OptionGroup", c.optiongroup(), &_getOptionGroupList,
                      B(&BasBL::insertOptionGroupList)));
  steps.push_back(step("OptionEntity", c.optionentity(), &_getOptionEntityList,
                      B(&BasBL::insertOptionEntityList)));
  steps.push_back(step("SetEntity", c.setentity(), &_getSetEntityList,
                      B(&BasBL::insertSetEntityList)));
  steps.push_back(step("ItemOption", c.itemoption(), &_getItemOptionList,
                      B(&BasBL::insertItemOptionList)));
  steps.push_back(step("MenuTemplate", c.menutemplate(), &_getMenuTemplateList,
                      B(&BasBL::insertMenuTemplateList)));
  co_await runSteps(std::move(steps), true);
}

#define PELMO_DEFINE_READER(Name, Table)                       \
  std::vector<entity::Name> DownloadService::_get##Name##List( \
      const WireRows<api::v1::table::Name>& rows) {            \
    return readAll<entity::Name>(rows);                        \
  }
PELMO_MASTER_TABLES(PELMO_DEFINE_READER)
#undef PELMO_DEFINE_READER

}  // namespace pelmo
