/*
 * Builds the request contents that the back-office client sends for inventory commands, and turns
 * reply rows back into JSON lists. Each request builder stamps the store id from OperationBL when
 * it is built, and all but the item search also stamp the terminal id; the caller's values are
 * then copied in. Document builders first convert the JSON line lists through LineReader into
 * protobuf rows, then swap those rows into the content. Reply rows become JSON either through
 * printed(), which combines protobuf's JSON printer with reflection, or through hand-written maps
 * where names, order or kept fields differ. pickStateOf and typeOf translate between the clients'
 * type letters and pick-state codes.
 */
#include "inventory/InventoryService.h"

#include <google/protobuf/util/json_util.h>

#include <stdexcept>
#include <utility>

#include "Database/BusinessLogic/OperationBL.h"

namespace pelmo::inventory {
namespace {

using google::protobuf::RepeatedPtrField;

// One line map of a request, read with the kinds its keys state.
class LineReader {
 public:
  // index is the line's 1-based position and is used only in error texts. A line that is not a
  // JSON object fails at once.
  LineReader(const Json& line, std::size_t index) : line_(line), index_(index) {
    if (!line.is_object())
      throw std::invalid_argument("Line " + std::to_string(index) + " must be a map");
  }

  std::string text(const char* key, std::string fallback = "") const {
    const Json* value = find(key);
    if (!value) return fallback;
    if (!value->is_string()) wrongKind(key, "a text");
    return value->get<std::string>();
  }
  // Quantities and prices travel as the real numbers the caller gives; a whole number is
  // refused rather than silently taken for one.
  double real(const char* key) const {
    const Json* value = find(key);
    if (!value) return 0.0;
    // JSON 3 is stored as an integer and throws, while 3.0 is accepted. A missing or null key
    // gives 0.0.
    if (!value->is_number_float()) wrongKind(key, "a real number");
    return value->get<double>();
  }
  bool flag(const char* key) const {
    const Json* value = find(key);
    if (!value) return false;
    // Only true and false are accepted; 0, 1 or "true" throw. A missing or null key gives false.
    if (!value->is_boolean()) wrongKind(key, "a flag");
    return value->get<bool>();
  }

 private:
  // Null counts as absent, so a null field takes the same default as a missing one.
  const Json* find(const char* key) const {
    auto found = line_.find(key);
    if (found == line_.end() || found->is_null()) return nullptr;
    return &*found;
  }
  // Declared noreturn, so the readers can go straight on to get<> after the check.
  [[noreturn]] void wrongKind(const char* key, const char* kind) const {
    throw std::invalid_argument("Line " + std::to_string(index_) + ": \"" + key + "\" must be " +
                                kind);
  }

  // Holds only a reference, so the line must outlive the reader. This holds in the loops below,
  // where each reader lives for one iteration.
  const Json& line_;
  std::size_t index_;
};

// A null list counts as no lines and gives the shared static empty array; any other non-array
// throws. The kind of each element is left to LineReader.
const Json& lineList(const Json& lines) {
  static const Json empty = Json::array();
  if (lines.is_null()) return empty;
  if (!lines.is_array()) throw std::invalid_argument("The lines must be a list of maps");
  return lines;
}

// Converted in full before the caller touches its request, so a bad line leaves nothing
// half-built behind.
RepeatedPtrField<api::v1::RevisionItemDetail> revisionLines(const Json& lines) {
  RepeatedPtrField<api::v1::RevisionItemDetail> out;
  std::size_t index = 0;
  for (const Json& line : lineList(lines)) {
    const LineReader in(line, ++index);
    // The row is added before its fields are read. If a read throws mid-line, the partial row is
    // destroyed along with out as the exception leaves.
    api::v1::RevisionItemDetail& row = *out.Add();
    row.set_id(in.text("id"));
    row.set_item_id(in.text("itemId"));
    row.set_name(in.text("name"));
    row.set_barcode(in.text("barcode"));
    // Prices and quantities go through real(), so sending a whole number as a JSON integer fails
    // that line.
    row.set_sale_price(in.real("salePrice"));
    row.set_purchase_price(in.real("purchasePrice"));
    row.set_qty(in.real("qty"));
    row.set_real_qty(in.real("realQty"));
    row.set_memo(in.text("memo"));
  }
  return out;
}

// Mirrors revisionLines for pick documents: the client's id, name and qty keys fill the message's
// pick-history field names.
RepeatedPtrField<api::v1::PickHistoryItemApp> pickLines(const Json& lines) {
  RepeatedPtrField<api::v1::PickHistoryItemApp> out;
  std::size_t index = 0;
  for (const Json& line : lineList(lines)) {
    const LineReader in(line, ++index);
    api::v1::PickHistoryItemApp& row = *out.Add();
    row.set_pick_history_item_id(in.text("id"));
    row.set_item_id(in.text("itemId"));
    row.set_item_name(in.text("name"));
    row.set_barcode(in.text("barcode"));
    row.set_sale_price(in.real("salePrice"));
    row.set_purchase_price(in.real("purchasePrice"));
    row.set_product_qty(in.real("qty"));
    row.set_memo(in.text("memo"));
    row.set_is_deleted(in.flag("isDeleted"));
    // An itemUnit that is missing or null falls back to "796", but an empty text is kept as it is.
    row.set_item_unit(in.text("itemUnit", "796"));
  }
  return out;
}

// Keeps the rows' order. An empty field gives [].
template <class Row, class Convert>
Json listOf(const RepeatedPtrField<Row>& rows, Convert convert) {
  Json list = Json::array();
  for (const Row& row : rows) list.push_back(convert(row));
  return list;
}

// A reply row as protobuf's JSON printer writes it: every field, defaults included, under
// its lowerCamelCase name, in the order the message declares them. The printer writes a
// whole real number without its fraction and a non-finite one as a text, so real-number
// fields are taken from the row itself and stay real numbers, as every other answer has
// them.
Json printed(const google::protobuf::Message& row) {
  google::protobuf::util::JsonPrintOptions options;
  // Without this option, fields holding their default value would be left out of the printed map.
  options.always_print_primitive_fields = true;
  std::string text;
  const auto status = google::protobuf::util::MessageToJsonString(row, &text, options);
  // A printer failure throws runtime_error with the message type and status instead of returning a
  // partial map.
  if (!status.ok())
    throw std::runtime_error("Cannot write " + row.GetTypeName() + ": " + status.ToString());
  Json map = Json::parse(text);
  const google::protobuf::Descriptor* type = row.GetDescriptor();
  // Walks the declared fields and overwrites each singular double with the row's own value under
  // its json_name key. Repeated doubles and float fields keep the printer's form. For example, a
  // price of 5.0 that the printer wrote as 5 becomes 5.0 again.
  for (int i = 0; i < type->field_count(); ++i) {
    const google::protobuf::FieldDescriptor* field = type->field(i);
    if (field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_DOUBLE &&
        !field->is_repeated())
      map[field->json_name()] = row.GetReflection()->GetDouble(row, field);
  }
  return map;
}

template <class Row>
Json printedList(const RepeatedPtrField<Row>& rows) {
  // Each row is printed separately, so a failure on any row throws for the whole list.
  return listOf(rows, [](const Row& row) { return printed(row); });
}

}  // namespace

std::string InventoryService::pickStateOf(std::string_view type) {
  // Only an exact "D" gives "0000". Every other text, including "C", "d" and an empty text, gives
  // "0900".
  return type == "D" ? "0000" : "0900";
}

std::string InventoryService::typeOf(std::string_view pickState) {
  // Only "0900" gives "C", and every other state gives "D". A type that is neither letter
  // therefore does not round-trip: "X" goes to "0900" and comes back as "C".
  return pickState == "0900" ? "C" : "D";
}

std::string InventoryService::_getStoreId() {
  // Read from OperationBL each time a request is built, so every request carries the store id
  // current at that moment.
  return OperationBL::instance().getStoreId();
}

std::string InventoryService::_getStoreTerminalId() {
  return OperationBL::instance().getStoreTerminalId();
}

// --- Items for inventory work and revision documents

api::v1::ItemForInventoryRequest::Content InventoryService::itemForInventoryRequestData(
    std::string itemId, std::string barcode, std::string name, std::string itemGroupId,
    std::string storePlaceId) const {
  api::v1::ItemForInventoryRequest::Content content;
  // Only the store id is stamped here: this item search carries no terminal id.
  content.set_store_id(_getStoreId());
  content.set_item_id(std::move(itemId));
  content.set_barcode(std::move(barcode));
  content.set_name(std::move(name));
  content.set_item_group_id(std::move(itemGroupId));
  content.set_store_place_id(std::move(storePlaceId));
  return content;
}

api::v1::DetailRevisionItemsRequest::Content InventoryService::detailRevisionItemsRequestData(
    std::string revisionItemsId) const {
  api::v1::DetailRevisionItemsRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_revision_items_id(std::move(revisionItemsId));
  return content;
}

api::v1::AddRevisionItemRequest::Content InventoryService::addRevisionItemRequestData(
    std::string date, std::string type, std::string name, std::string docId, std::string subId,
    std::string storePlaceId, std::string upperRevisionItemsId, const Json& lines) const {
  // Lines are converted before OperationBL is asked for anything, so a bad line throws before any
  // store, terminal or login lookup.
  auto rows = revisionLines(lines);
  api::v1::AddRevisionItemRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_type(std::move(type));
  content.set_date(std::move(date));
  content.set_name(std::move(name));
  // Swap hands the converted rows over without copying them, and rows is left with the content's
  // earlier empty list.
  content.mutable_items()->Swap(&rows);
  content.set_upper_revision_items_id(std::move(upperRevisionItemsId));
  content.set_doc_id(std::move(docId));
  content.set_sub_id(std::move(subId));
  // The login id is the one OperationBL holds when the request is built.
  content.set_login_id(OperationBL::instance().getLoginId());
  content.set_store_place_id(std::move(storePlaceId));
  return content;
}

api::v1::UpdateRevisionItemRequest::Content InventoryService::updateRevisionItemRequestData(
    std::string date, std::string type, std::string name, std::string revisionItemsId,
    std::string docId, std::string subId, std::string storePlaceId,
    std::string upperRevisionItemsId, const Json& lines) const {
  // Differs from the add only by the revision document id; the line handling and the stamped ids
  // are the same.
  auto rows = revisionLines(lines);
  api::v1::UpdateRevisionItemRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_type(std::move(type));
  content.set_date(std::move(date));
  content.set_name(std::move(name));
  content.set_revision_items_id(std::move(revisionItemsId));
  content.mutable_items()->Swap(&rows);
  content.set_upper_revision_items_id(std::move(upperRevisionItemsId));
  content.set_doc_id(std::move(docId));
  content.set_sub_id(std::move(subId));
  content.set_login_id(OperationBL::instance().getLoginId());
  content.set_store_place_id(std::move(storePlaceId));
  return content;
}

api::v1::DeleteRevisionItemRequest::Content InventoryService::deleteRevisionItemRequestData(
    std::string revisionItemsId) const {
  api::v1::DeleteRevisionItemRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_revision_items_id(std::move(revisionItemsId));
  return content;
}

// Dates and type are sent as the caller filled them, defaults included. Page index and size are
// not checked here.
api::v1::ListRevisionItemsRequest::Content InventoryService::listRevisionItemsRequestData(
    std::string startDate, std::string endDate, std::string type, std::int32_t pageIndex,
    std::int32_t pageSize) const {
  api::v1::ListRevisionItemsRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_type(std::move(type));
  content.set_start_date(std::move(startDate));
  content.set_end_date(std::move(endDate));
  content.set_page_index(pageIndex);
  content.set_page_size(pageSize);
  return content;
}

api::v1::ListRevisionItemsByDocIdRequest::Content
InventoryService::ListRevisionItemsByDocIdRequestData(std::string type, std::string docId,
                                                      std::int32_t pageIndex,
                                                      std::int32_t pageSize) const {
  // Selects by document id and type, with no date range.
  api::v1::ListRevisionItemsByDocIdRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_doc_id(std::move(docId));
  content.set_type(std::move(type));
  content.set_page_index(pageIndex);
  content.set_page_size(pageSize);
  return content;
}

api::v1::ListRevisionItemsBySubIdRequest::Content
InventoryService::listRevisionItemsBySubIdRequestData(std::string docId, std::string subId) const {
  // Takes no paging; both ids are sent as given.
  api::v1::ListRevisionItemsBySubIdRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_doc_id(std::move(docId));
  content.set_sub_id(std::move(subId));
  return content;
}

// By hand: the answer lists "lastPurchasePrice" after "purchasePrice", the message
// declares it last.
Json InventoryService::itemForInventoryResponseItemsData(
    const RepeatedPtrField<api::v1::ItemForInventory>& items) {
  // The keys are written out by hand, so a field the message gains reaches the answer only once it
  // is added here.
  return listOf(items, [](const api::v1::ItemForInventory& row) {
    return Json{{"itemId", row.item_id()},
                {"itemGroupId", row.item_group_id()},
                {"name", row.name()},
                {"barcode", row.barcode()},
                {"salePrice", row.sale_price()},
                {"purchasePrice", row.purchase_price()},
                {"lastPurchasePrice", row.last_purchase_price()},
                {"qty", row.qty()},
                {"imageUrl", row.image_url()},
                {"isFavorite", row.is_favorite()},
                {"isMarking", row.is_marking()},
                {"itemUnit", row.item_unit()}};
  });
}

Json InventoryService::detailRevisionItemsResponseItemsData(
    const RepeatedPtrField<api::v1::RevisionItemDetail>& items) {
  // Printed in full through printed(), so every field the message declares appears in the answer.
  return printedList(items);
}

// By hand: the answer leaves out the store place and lists "type" before "price" and
// "date".
Json InventoryService::listRevisionItemsResponseItemsData(
    const RepeatedPtrField<api::v1::RevisionItem>& items) {
  // Any field the row carries that this map does not name stays out of the answer.
  return listOf(items, [](const api::v1::RevisionItem& row) {
    return Json{{"revisionItemsId", row.revision_items_id()},
                {"name", row.name()},
                {"type", row.type()},
                {"price", row.price()},
                {"date", row.date()},
                {"docId", row.doc_id()},
                {"upperRevisionItemsId", row.upper_revision_items_id()},
                {"subId", row.sub_id()},
                {"loginId", row.login_id()}};
  });
}

// --- Suppliers, write-offs, acceptances and balances

api::v1::ListSupplierRequest::Content InventoryService::listSupplierRequestData() const {
  // Carries no filter: only the store and terminal ids select the suppliers.
  api::v1::ListSupplierRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  return content;
}

api::v1::AddSupplierRequest::Content InventoryService::addSupplierRequestData(
    std::string name) const {
  api::v1::AddSupplierRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_name(std::move(name));
  return content;
}

api::v1::UpdateSupplierRequest::Content InventoryService::updateSupplierRequestData(
    std::string supplierId, std::string name) const {
  api::v1::UpdateSupplierRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_name(std::move(name));
  content.set_supplier_id(std::move(supplierId));
  return content;
}

api::v1::DeleteSupplierRequest::Content InventoryService::deleteSupplierRequestData(
    std::string supplierId) const {
  // An empty supplier id is sent as it is; nothing here checks it.
  api::v1::DeleteSupplierRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_supplier_id(std::move(supplierId));
  return content;
}

api::v1::ListPickHistoryAppRequest::Content InventoryService::ListPickHistoryAppRequestData(
    std::string startDate, std::string endDate, std::string pickState, std::string_view pickingType,
    std::int32_t pageIndex, std::int32_t pageSize) const {
  // pickingType arrives as a view and is copied into an owned string for the content.
  api::v1::ListPickHistoryAppRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_start_date(std::move(startDate));
  content.set_end_date(std::move(endDate));
  content.set_pick_state(std::move(pickState));
  content.set_page_index(pageIndex);
  content.set_page_size(pageSize);
  content.set_picking_type(std::string(pickingType));
  return content;
}

api::v1::AddPickHistoryAppRequest::Content InventoryService::AddPickHistoryAppRequestData(
    std::string pickState, std::string_view pickingType, std::string name, std::string supplierId,
    std::string storePlaceId, const Json& lines) const {
  // As with revisions, lines are converted first. An empty list passes here, because the domain
  // refuses it only on add.
  auto rows = pickLines(lines);
  api::v1::AddPickHistoryAppRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_pick_state(std::move(pickState));
  content.set_picking_type(std::string(pickingType));
  content.set_name(std::move(name));
  content.set_supplier_id(std::move(supplierId));
  content.mutable_items()->Swap(&rows);
  content.set_store_place_id(std::move(storePlaceId));
  return content;
}

api::v1::UpdatePickHistoryAppRequest::Content InventoryService::UpdatePickHistoryAppRequestData(
    std::string documentId, std::string pickState, std::string_view pickingType, std::string name,
    std::string supplierId, std::string storePlaceId, const Json& lines) const {
  auto rows = pickLines(lines);
  api::v1::UpdatePickHistoryAppRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_pick_state(std::move(pickState));
  content.set_picking_type(std::string(pickingType));
  content.set_name(std::move(name));
  // The caller's document id goes into pick_history_id, the same field the delete and read
  // builders fill.
  content.set_pick_history_id(std::move(documentId));
  content.set_supplier_id(std::move(supplierId));
  content.mutable_items()->Swap(&rows);
  content.set_store_place_id(std::move(storePlaceId));
  return content;
}

api::v1::DeletePickHistoryAppRequest::Content InventoryService::DeletePickHistoryAppRequestData(
    std::string documentId) const {
  api::v1::DeletePickHistoryAppRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_pick_history_id(std::move(documentId));
  return content;
}

api::v1::ReadPickHistoryItemAppRequest::Content InventoryService::ReadPickHistoryItemAppRequestData(
    std::string documentId) const {
  api::v1::ReadPickHistoryItemAppRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_pick_history_id(std::move(documentId));
  return content;
}

api::v1::BalanceItemRequest::Content InventoryService::balanceItemsRequestData(
    std::string itemId, std::string itemGroupId, std::string name, std::string barcode,
    std::string storePlaceId, std::int32_t pageIndex, std::int32_t pageSize) const {
  // Filters and paging are sent as given, and empty filter texts are not dropped.
  api::v1::BalanceItemRequest::Content content;
  content.set_store_id(_getStoreId());
  content.set_store_terminal_id(_getStoreTerminalId());
  content.set_item_group_id(std::move(itemGroupId));
  content.set_name(std::move(name));
  content.set_barcode(std::move(barcode));
  content.set_page_index(pageIndex);
  content.set_page_size(pageSize);
  content.set_item_id(std::move(itemId));
  content.set_store_place_id(std::move(storePlaceId));
  return content;
}

Json InventoryService::listSupplierResponseItemsData(
    const RepeatedPtrField<api::v1::Supplier>& items) {
  // Supplier rows are printed in full through printed().
  return printedList(items);
}

// By hand: the document id goes under the caller's key, the pick state becomes the type,
// and the answer carries only the fields the clients read.
Json InventoryService::ListPickHistoryAppResponseItemsData(
    const RepeatedPtrField<api::v1::PickHistoryApp>& items, std::string_view idKey) {
  // The view is used only while the list is built, and it is copied into each map's key.
  return listOf(items, [idKey](const api::v1::PickHistoryApp& row) {
    Json map = Json::object();
    map[std::string(idKey)] = row.pick_history_id();
    map["name"] = row.name();
    // The pick state becomes the clients' letter, so any state other than "0900" shows as "D".
    map["type"] = typeOf(row.pick_state());
    map["date"] = row.date();
    map["price"] = row.price();
    return map;
  });
}

// By hand: the answer renames the id, name and quantity, and turns the pick state into the
// type.
Json InventoryService::ReadPickHistoryItemAppResponseItemsData(
    const RepeatedPtrField<api::v1::PickHistoryItemApp>& items) {
  // The keys match the ones pickLines reads, plus type, which comes from each line's pick state
  // through typeOf.
  return listOf(items, [](const api::v1::PickHistoryItemApp& row) {
    return Json{{"id", row.pick_history_item_id()}, {"itemId", row.item_id()},
                {"name", row.item_name()},          {"barcode", row.barcode()},
                {"salePrice", row.sale_price()},    {"purchasePrice", row.purchase_price()},
                {"qty", row.product_qty()},         {"memo", row.memo()},
                {"type", typeOf(row.pick_state())}, {"isDeleted", row.is_deleted()},
                {"itemUnit", row.item_unit()}};
  });
}

// By hand: the answer lists "lastPurchasePrice" after "purchasePrice", the message
// declares it last.
Json InventoryService::balanceItemsResponseItemsData(
    const RepeatedPtrField<api::v1::BalanceItem>& items) {
  // Uses the same keys as the item search answer, but in its own order.
  return listOf(items, [](const api::v1::BalanceItem& row) {
    return Json{{"itemId", row.item_id()},
                {"itemGroupId", row.item_group_id()},
                {"name", row.name()},
                {"imageUrl", row.image_url()},
                {"salePrice", row.sale_price()},
                {"purchasePrice", row.purchase_price()},
                {"lastPurchasePrice", row.last_purchase_price()},
                {"isMarking", row.is_marking()},
                {"qty", row.qty()},
                {"barcode", row.barcode()},
                {"isFavorite", row.is_favorite()},
                {"itemUnit", row.item_unit()}};
  });
}

}  // namespace pelmo::inventory
