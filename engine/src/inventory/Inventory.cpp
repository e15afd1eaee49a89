/*
 * Maps each inventory command name to a handler that checks its JSON parameters, fills defaults,
 * awaits one back-office call through gRpcClient() and wraps the client's result in a 200
 * "success" answer. Params reads the parameter map with kind checks, and DateRange, ItemFilter and
 * RevisionDocument gather parameter sets that several commands share. PickKind lets one set of
 * handlers serve both acceptances and write-offs by holding the client operations as
 * member-function pointers. commands() builds the name-to-handler table once, and
 * Inventory::invoke looks each method up there, except "listStorePlace", which it answers from the
 * local business layer.
 */
#include "inventory/Inventory.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "Database/BusinessLogic/BasBL.h"
#include "Util/Clock.h"
#include "grpc/GRpcClient.h"
#include "inventory/InventoryService.h"
#include "pelmo/ApiException.h"

// g++ 12 reports asio's coroutine frames as freed by a mismatched delete; asio allocates
// and frees them through one pair of its own operators, so the report is false.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace pelmo::inventory {
namespace {

// The message text of every answer built by success(), which passes it to Utils::bizResponse with
// code 200.
constexpr const char* kSuccess = "success";

// --- Parameters: a value of the wrong kind fails the command with the reason.

class Params {
 public:
  // A null parameter value is read as the shared empty map, so a command called without parameters
  // takes every default. Anything else that is not a JSON object fails the command before any
  // call. Only a reference is kept, so the Json passed in must outlive this reader.
  explicit Params(const Json& params) : map_(params.is_null() ? empty() : params) {
    if (!map_.is_object()) throw std::invalid_argument("The parameters must be a map");
  }

  // A missing key, or one holding null, gives the fallback. Any other non-string value, including
  // a number, throws invalid_argument naming the key.
  std::string text(const char* key, std::string fallback = "") const {
    const Json* value = find(key);
    if (!value) return fallback;
    if (!value->is_string())
      throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a text");
    return value->get<std::string>();
  }
  // Accepts only JSON integers that fit in 32 signed bits. For example, 7 gives 7, 7.0 throws as
  // not a whole number, 3000000000 throws as out of range, and a missing or null key gives the
  // fallback.
  std::int32_t integer(const char* key, std::int32_t fallback) const {
    const Json* value = find(key);
    if (!value) return fallback;
    if (!value->is_number_integer())
      throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a whole number");
    // Numbers read from JSON text arrive unsigned when they are not negative.
    const bool fits =
        value->is_number_unsigned()
            ? value->get<std::uint64_t>() <=
                  static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
            : value->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                  value->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (!fits)
      throw std::invalid_argument(std::string("Parameter \"") + key + "\" is out of range");
    // Reading as int64 is exact here because the range check has already passed, whether the value
    // was stored signed or unsigned.
    const auto number = value->get<std::int64_t>();
    return static_cast<std::int32_t>(number);
  }
  // Document lines: a list of maps, none as an empty list. The kinds of the values are the
  // client's to check, line by line.
  Json lines() const {
    const Json* value = find("items");
    if (!value) return Json::array();
    if (!value->is_array())
      throw std::invalid_argument("Parameter \"items\" must be a list of maps");
    // Every element is checked up front, so a bad line anywhere fails the command before the
    // client sees any line. The list is returned by value, as a copy.
    for (const Json& line : *value)
      if (!line.is_object())
        throw std::invalid_argument("Parameter \"items\" must be a list of maps");
    return *value;
  }

 private:
  // A function-local static, so the reference in map_ stays valid for every Params built from a
  // null value.
  static const Json& empty() {
    static const Json map = Json::object();
    return map;
  }
  // Null values count as absent, so {"name": null} behaves exactly like a request with no "name".
  const Json* find(const char* key) const {
    auto found = map_.find(key);
    if (found == map_.end() || found->is_null()) return nullptr;
    return &*found;
  }

  const Json& map_;
};

// Cuts the engine's local time down to its calendar day and prints it as eight digits with zero
// padding: four for the year, then two each for month and day, so month 3 prints as 03.
std::string yyyyMMdd(LocalDateTime when) {
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(when)};
  return fmt::format("{:04}{:02}{:02}", static_cast<int>(day.year()),
                     static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
}

// An empty or missing start date is 30 days back, an empty or missing end date today.
struct DateRange {
  std::string start;
  std::string end;
};

// Dates given by the caller are passed on as they are, with no format check. now is read once, so
// both defaults come from the same instant. With the clock on day D, two missing dates give D
// minus 2,592,000 seconds (30 days) as the start and D as the end.
DateRange dateRange(const Params& in) {
  const LocalDateTime now = Clock::current().now();
  DateRange range{in.text("startDate"), in.text("endDate")};
  if (range.start.empty()) range.start = yyyyMMdd(now - std::chrono::seconds(2'592'000));
  if (range.end.empty()) range.end = yyyyMMdd(now);
  return range;
}

// Moves the client's result into the body of the answer unchanged.
Json success(Json content) {
  return Utils::bizResponse(200, kSuccess, std::move(content));
}

// --- Acceptances and write-offs: twins that differ in the client operations they call.

struct PickKind {
  // The parameter key that holds the document id for update, delete and detail.
  const char* idKey;
  // In this file it is sent only by the list-by-document command. The other operations tell the
  // two kinds apart by their member pointers.
  std::string_view pickingType;
  // The kind's commands: list, list by document, add, update, delete, detail.
  std::array<const char*, 6> commands;
  // Each signature must match its GRpcClient operation exactly. The handlers call these on
  // gRpcClient() with the .* operator.
  asio::awaitable<Json> (GRpcClient::*list)(std::string, std::string, std::string, std::int32_t,
                                            std::int32_t);
  asio::awaitable<Json> (GRpcClient::*add)(std::string, std::string, std::string, std::string,
                                           Json);
  asio::awaitable<Json> (GRpcClient::*update)(std::string, std::string, std::string, std::string,
                                              std::string, Json);
  asio::awaitable<Json> (GRpcClient::*remove)(std::string);
  asio::awaitable<Json> (GRpcClient::*detail)(std::string);
};

// Both kinds are namespace-scope constants. The command table keeps references to them, which
// relies on that lifetime.
const PickKind kAcceptances{
    "acceptanceItemsId",
    InventoryService::kAcceptance,
    {"listAcceptanceItems", "listAcceptanceItemsByDocIdApp", "addAcceptanceItem",
     "updateAcceptanceItem", "deleteAcceptanceItem", "detailAcceptanceItem"},
    &GRpcClient::listAcceptanceItems,
    &GRpcClient::addAcceptanceItem,
    &GRpcClient::updateAcceptanceItem,
    &GRpcClient::deleteAcceptanceItem,
    &GRpcClient::detailAcceptanceItem};
const PickKind kWriteOffs{"writeOffItemsId",
                          InventoryService::kWriteOff,
                          {"listWriteOffItems", "listWriteOffItemsByDocIdApp", "addWriteOffItem",
                           "updateWriteOffItem", "deleteWriteOffItem", "detailWriteOffItem"},
                          &GRpcClient::listWriteOffItems,
                          &GRpcClient::addWriteOffItem,
                          &GRpcClient::updateWriteOffItem,
                          &GRpcClient::deleteWriteOffItem,
                          &GRpcClient::detailWriteOffItem};

// Parameters are read in this order, so the first badly typed one in this order is the one
// reported. The type defaults to "C", which pickStateOf turns into "0900". The page index defaults
// to 1 and the page size to -1, and both are passed on unchanged.
asio::awaitable<Json> listPicks(const PickKind& kind, Json params) {
  const Params in(params);
  const DateRange range = dateRange(in);
  const std::string pickState = InventoryService::pickStateOf(in.text("type", "C"));
  const auto pageIndex = in.integer("pageIndex", 1);
  const auto pageSize = in.integer("pageSize", -1);
  Json result =
      co_await (gRpcClient().*kind.list)(range.start, range.end, pickState, pageIndex, pageSize);
  co_return success(std::move(result));
}

// Both kinds use the one shared pick-history call, told apart by kind.pickingType rather than by a
// member pointer.
asio::awaitable<Json> listPicksByDocId(const PickKind& kind, Json params) {
  const Params in(params);
  const DateRange range = dateRange(in);
  const std::string pickState = InventoryService::pickStateOf(in.text("type", "C"));
  in.text("docId");  // read for its kind only: the back office lists by date
  const auto pageIndex = in.integer("pageIndex", 1);
  const auto pageSize = in.integer("pageSize", -1);
  Json result = co_await gRpcClient().listPickHistoryByDocId(
      range.start, range.end, pickState, std::string(kind.pickingType), pageIndex, pageSize);
  co_return success(std::move(result));
}

// Here the type defaults to "D", so pickStateOf gives "0000", unlike the lists, which default to
// "C".
asio::awaitable<Json> addPick(const PickKind& kind, Json params) {
  const Params in(params);
  const std::string pickState = InventoryService::pickStateOf(in.text("type", "D"));
  std::string name = in.text("name");
  std::string supplierId = in.text("supplierId");
  std::string storePlaceId = in.text("storePlaceId");
  Json lines = in.lines();
  // An add with no lines (missing, null or []) is refused with 404 before any call. updatePick has
  // no such check and passes an empty list on.
  if (lines.empty()) throw ApiException(404, "items_empty");
  Json result = co_await (gRpcClient().*kind.add)(pickState, std::move(name), std::move(supplierId),
                                                  std::move(storePlaceId), std::move(lines));
  co_return success(std::move(result));
}

asio::awaitable<Json> updatePick(const PickKind& kind, Json params) {
  const Params in(params);
  // The id is read first, so a badly typed id is reported before any other parameter. A missing id
  // reaches the client as an empty text.
  std::string documentId = in.text(kind.idKey);
  const std::string pickState = InventoryService::pickStateOf(in.text("type", "D"));
  std::string name = in.text("name");
  std::string supplierId = in.text("supplierId");
  std::string storePlaceId = in.text("storePlaceId");
  Json lines = in.lines();
  Json result = co_await (gRpcClient().*kind.update)(std::move(documentId), pickState,
                                                     std::move(name), std::move(supplierId),
                                                     std::move(storePlaceId), std::move(lines));
  co_return success(std::move(result));
}

asio::awaitable<Json> deletePick(const PickKind& kind, Json params) {
  // The temporary Params is used only within this full expression, while params itself lives in
  // the coroutine frame.
  std::string documentId = Params(params).text(kind.idKey);
  Json result = co_await (gRpcClient().*kind.remove)(std::move(documentId));
  co_return success(std::move(result));
}

asio::awaitable<Json> detailPick(const PickKind& kind, Json params) {
  std::string documentId = Params(params).text(kind.idKey);
  Json result = co_await (gRpcClient().*kind.detail)(std::move(documentId));
  co_return success(std::move(result));
}

// A command of two text parameters, passed on in the order they are read.
asio::awaitable<Json> byTwoTexts(asio::awaitable<Json> (GRpcClient::*call)(std::string,
                                                                           std::string),
                                 const char* first, const char* second, Json params) {
  const Params in(params);
  // first and second come from string literals in the table, so the raw pointers stay valid across
  // the suspension.
  std::string a = in.text(first);
  std::string b = in.text(second);
  Json result = co_await (gRpcClient().*call)(std::move(a), std::move(b));
  co_return success(std::move(result));
}

// --- Suppliers

asio::awaitable<Json> listSupplier(Json params) {
  (void)Params{params};
  // The parameters were only checked above to be a map or null. The supplier list takes no filter.
  Json result = co_await gRpcClient().listSupplier();
  co_return success(std::move(result));
}

asio::awaitable<Json> addSupplier(Json params) {
  std::string name = Params(params).text("name");
  // A missing, null or empty name gives 400 before any call.
  if (name.empty()) throw ApiException(400, "name_empty");
  Json result = co_await gRpcClient().addSupplier(std::move(name));
  co_return success(std::move(result));
}

asio::awaitable<Json> deleteSupplier(Json params) {
  std::string supplierId = Params(params).text("supplierId");
  Json result = co_await gRpcClient().deleteSupplier(std::move(supplierId));
  co_return success(std::move(result));
}

// --- Stock-taking (revision) documents

asio::awaitable<Json> listRevisionItems(Json params) {
  const Params in(params);
  const DateRange range = dateRange(in);
  // Unlike in the pick lists, the type stays a text and is sent as given, defaulting to "D". No
  // pick-state conversion applies to revisions.
  std::string type = in.text("type", "D");
  const auto pageIndex = in.integer("pageIndex", 1);
  const auto pageSize = in.integer("pageSize", -1);
  Json result = co_await gRpcClient().listRevisionItems(range.start, range.end, std::move(type),
                                                        pageIndex, pageSize);
  co_return success(std::move(result));
}

// There is no date range here: the type and document id select the lines, with the same paging
// defaults as the other lists.
asio::awaitable<Json> listRevisionItemsByDocId(Json params) {
  const Params in(params);
  std::string type = in.text("type", "D");
  std::string docId = in.text("docId");
  const auto pageIndex = in.integer("pageIndex", 1);
  const auto pageSize = in.integer("pageSize", -1);
  Json result = co_await gRpcClient().listRevisionItemsByDocId(std::move(type), std::move(docId),
                                                               pageIndex, pageSize);
  co_return success(std::move(result));
}

// The fields shared by the add and update of a revision document.
struct RevisionDocument {
  std::string date, name, type, docId, subId, storePlaceId, upperRevisionItemsId;
  Json lines;

  // Members are initialised in declaration order, which matches this list. Parameters are
  // therefore read and checked in this order, with lines last.
  explicit RevisionDocument(const Params& in)
      : date(in.text("date")),
        name(in.text("name")),
        type(in.text("type", "D")),
        docId(in.text("docId")),
        subId(in.text("subId")),
        storePlaceId(in.text("storePlaceId")),
        upperRevisionItemsId(in.text("upperRevisionItemsId")),
        lines(in.lines()) {}
};

asio::awaitable<Json> addRevisionItems(Json params) {
  RevisionDocument doc{Params(params)};
  // Fields are moved out because doc is not used after the call. The argument order follows the
  // client's signature, not the order of the struct.
  Json result = co_await gRpcClient().addRevisionItem(
      std::move(doc.date), std::move(doc.type), std::move(doc.name), std::move(doc.docId),
      std::move(doc.subId), std::move(doc.storePlaceId), std::move(doc.upperRevisionItemsId),
      std::move(doc.lines));
  co_return success(std::move(result));
}

asio::awaitable<Json> updateRevisionItem(Json params) {
  const Params in(params);
  RevisionDocument doc{in};
  // The shared fields are read before this id, so a badly typed shared field is reported first.
  std::string revisionItemsId = in.text("revisionItemsId");
  Json result = co_await gRpcClient().updateRevisionItem(
      std::move(doc.date), std::move(doc.type), std::move(doc.name), std::move(revisionItemsId),
      std::move(doc.docId), std::move(doc.subId), std::move(doc.storePlaceId),
      std::move(doc.upperRevisionItemsId), std::move(doc.lines));
  co_return success(std::move(result));
}

// Serves delete, detail, sum and check, which all take only the revision document id.
asio::awaitable<Json> revisionById(asio::awaitable<Json> (GRpcClient::*call)(std::string),
                                   Json params) {
  std::string revisionItemsId = Params(params).text("revisionItemsId");
  Json result = co_await (gRpcClient().*call)(std::move(revisionItemsId));
  co_return success(std::move(result));
}

// --- Balances and items for inventory work

// The item filters that both item searches take.
struct ItemFilter {
  std::string itemId;
  std::string itemGroupId;
  std::string name;
  std::string barcode;
  std::string storePlaceId;
};

// Missing filters become empty texts, and the client receives all five, empty or not.
ItemFilter itemFilter(const Params& in) {
  ItemFilter filter;
  filter.itemId = in.text("itemId");
  filter.itemGroupId = in.text("itemGroupId");
  filter.name = in.text("name");
  filter.barcode = in.text("barcode");
  filter.storePlaceId = in.text("storePlaceId");
  return filter;
}

asio::awaitable<Json> balanceItems(Json params) {
  const Params in(params);
  ItemFilter filter = itemFilter(in);
  const auto pageIndex = in.integer("pageIndex", 1);
  const auto pageSize = in.integer("pageSize", -1);
  Json result = co_await gRpcClient().balanceItems(
      std::move(filter.itemId), std::move(filter.itemGroupId), std::move(filter.name),
      std::move(filter.barcode), std::move(filter.storePlaceId), pageIndex, pageSize);
  co_return success(std::move(result));
}

asio::awaitable<Json> itemForInventory(Json params) {
  ItemFilter filter = itemFilter(Params(params));
  // The two searches pass the same filter in different argument orders, each matching its client
  // signature. All five are texts, so a swapped pair would still compile; keep these calls in step
  // with GRpcClient.
  Json result = co_await gRpcClient().itemForInventory(
      std::move(filter.itemId), std::move(filter.barcode), std::move(filter.name),
      std::move(filter.itemGroupId), std::move(filter.storePlaceId));
  co_return success(std::move(result));
}

using Command = std::function<asio::awaitable<Json>(Json)>;

// Fn is a handler that takes the kind first. The lambda keeps a reference to the kind, so only the
// namespace-scope PickKind constants may be passed.
template <auto Fn>
Command pick(const PickKind& kind) {
  return [&kind](Json params) { return Fn(kind, std::move(params)); };
}

Command revision(asio::awaitable<Json> (GRpcClient::*call)(std::string)) {
  return [call](Json params) { return revisionById(call, std::move(params)); };
}

// Captures the member pointer and both key literals by value.
Command twoTexts(asio::awaitable<Json> (GRpcClient::*call)(std::string, std::string),
                 const char* first, const char* second) {
  return [=](Json params) { return byTwoTexts(call, first, second, std::move(params)); };
}

const std::map<std::string, Command, std::less<>>& commands() {
  // Built on the first call. Static initialisation runs once, so later calls only return the
  // finished table.
  static const std::map<std::string, Command, std::less<>> table = [] {
    std::map<std::string, Command, std::less<>> table{
        {"balanceItems", balanceItems},
        {"listSupplier", listSupplier},
        {"addSupplier", addSupplier},
        {"updateSupplier", twoTexts(&GRpcClient::updateSupplier, "supplierId", "name")},
        {"deleteSupplier", deleteSupplier},
        {"listRevisionItems", listRevisionItems},
        {"listRevisionItemsByDocId", listRevisionItemsByDocId},
        {"listRevisionItemsBySubId",
         twoTexts(&GRpcClient::listRevisionItemsBySubId, "docId", "subId")},
        {"addRevisionItems", addRevisionItems},
        {"updateRevisionItem", updateRevisionItem},
        {"deleteRevisionItem", revision(&GRpcClient::deleteRevisionItem)},
        {"detailRevisionItems", revision(&GRpcClient::detailRevisionItems)},
        {"detailRevisionItemsSum", revision(&GRpcClient::detailRevisionItemsSum)},
        {"detailRevisionItemsCheck", revision(&GRpcClient::detailRevisionItemsCheck)},
        {"itemForInventory", itemForInventory},
    };
    // Adds twelve pick commands, six for each kind, after the fixed ones. emplace keeps any
    // existing entry, so a name that clashed with the fixed list would keep the fixed handler.
    for (const PickKind* kind : {&kAcceptances, &kWriteOffs}) {
      // This order must match PickKind::commands (list, list by document, add, update, delete,
      // detail), because index i pairs each name with its handler.
      const Command byKind[] = {pick<listPicks>(*kind),  pick<listPicksByDocId>(*kind),
                                pick<addPick>(*kind),    pick<updatePick>(*kind),
                                pick<deletePick>(*kind), pick<detailPick>(*kind)};
      for (std::size_t i = 0; i < kind->commands.size(); ++i)
        table.emplace(kind->commands[i], byKind[i]);
    }
    return table;
  }();
  return table;
}

template <class T>
Json valueOrNull(const std::optional<T>& field) {
  // An empty optional becomes JSON null, so every key is present in a store-place map.
  return field ? Json(*field) : Json(nullptr);
}

}  // namespace

Domain::Answer Inventory::invoke(const std::string& method, const Json& params) {
  // Answered from the local store places without a back-office call, after the same map-or-null
  // parameter check.
  if (method == "listStorePlace") {
    (void)Params{params};
    return success(_storePlacesToMap(BasBL::instance().getStorePlaceList()));
  }
  const auto& table = commands();
  auto found = table.find(method);
  // Lookup is by exact, case-sensitive name.
  if (found == table.end()) throw ApiException(501, "Not implemented");
  return found->second(params);
}

Json Inventory::_storePlaceToMap(const entity::StorePlace& place) {
  Json map = Json::object();
  map["storePlaceId"] = valueOrNull(place.storePlaceId);
  map["placeType"] = valueOrNull(place.placeType);
  map["isDefault"] = valueOrNull(place.isDefault);
  map["placeName"] = valueOrNull(place.placeName);
  map["placeShortName"] = valueOrNull(place.placeShortName);
  map["placeDesc"] = valueOrNull(place.placeDesc);
  return map;
}

Json Inventory::_storePlacesToMap(const std::vector<entity::StorePlace>& places) {
  Json list = Json::array();
  // Keeps the order of places as given. An empty vector gives [].
  for (const auto& place : places) list.push_back(_storePlaceToMap(place));
  return list;
}

}  // namespace pelmo::inventory
