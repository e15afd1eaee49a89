// The "inventory" commands end to end: parameters and defaults, the requests the server
// client sends (decoded from what the back-office simulator received), the answer maps
// built from its replies, refusals, failures and bad input; and the local store places.
#include <api/v1/inventory.pb.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BackOfficeCallsFixture.h"
#include "Database/Dao/StorePlaceDao.h"
#include "Util/Clock.h"

namespace pelmo::testing {
namespace {

using namespace api::v1;
using namespace std::chrono;

// Drives each "inventory" command through the facade's call helper and checks both sides of it:
// the request the back-office simulator decoded from the server client, and the answer map built
// from the simulator's reply. The fixture pins the engine's clock to 2024-03-15 10:00, so every
// date default is fixed, and puts the previous clock back on teardown. Requests are looked up by
// their full method path under "/api.v1.InventoryService/". Answer maps are compared key by key
// and in order. Refusals, transport failures, rejected input and the store places read from the
// local database each have their own test.
std::string path(const char* method) {
  return std::string("/api.v1.InventoryService/") + method;
}

// Collects the object's keys in its own iteration order, so comparing the result with a vector
// checks the order of the answer's keys as well as which keys are present.
std::vector<std::string> keysOf(const Json& map) {
  std::vector<std::string> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
  return keys;
}

class InventoryCallsTest : public BackOfficeCallsTest {
 protected:
  // The base fixture has already paired the preferences and logged in by the time this runs. The
  // clock is installed on the engine thread, where the commands read it, and the clock it replaces
  // is kept so the destructor can restore it.
  InventoryCallsTest() : clock_(LocalDateTime(local_days(2024y / March / 15) + hours(10))) {
    onEngine([this] { previous_ = Clock::install(&clock_); });
  }
  // Runs before clock_ is destroyed, because members outlive the destructor body, so the engine
  // never holds a pointer to a dead clock.
  ~InventoryCallsTest() override {
    onEngine([this] { Clock::install(previous_); });
  }

  // Reads 2024-03-15 10:00 for the whole test, which is where the expected defaults 20240315 and
  // 20240214 (thirty days earlier) come from.
  TestClock clock_;
  const Clock* previous_ = nullptr;
};

// Table-driven: each row names a command, its parameters, the method and api it must reach, the
// answer's content keys in order, and a check on the decoded request.
TEST_F(InventoryCallsTest, EachCommandSendsItsRequestAndAnswersItsKeys) {
  using Check = std::function<void(const backoffice::Received&)>;
  struct Case {
    const char* command;
    Json params;
    const char* method;
    const char* api;
    std::vector<std::string> keys;  // of the answer's content
    Check check;
  };
  // The key order shared by every list-style answer.
  const std::vector<std::string> listKeys{"resCode", "message", "count", "items"};
  // One item line, reused by the add and update rows; it has an itemId and a fractional qty and no
  // unit.
  const Json line = Json::parse(R"([{"itemId": "I1", "qty": 1.5}])");
  const Case cases[] = {
      {"listAcceptanceItems", Json::object(), "ListPickHistoryApp", "app.listPickHistoryApp",
       listKeys,
       [](const backoffice::Received& r) {
         // With no parameters at all, the store and terminal come from the pairing, the dates span
         // 20240214 to 20240315, the page is 1 with size -1, and the state and picking codes take
         // their defaults.
         const auto c = r.as<ListPickHistoryAppRequest>().content();
         EXPECT_EQ(c.store_id(), "S1");
         EXPECT_EQ(c.store_terminal_id(), "T1");
         EXPECT_EQ(c.start_date(), "20240214");
         EXPECT_EQ(c.end_date(), "20240315");
         EXPECT_EQ(c.pick_state(), "0900");
         EXPECT_EQ(c.page_index(), 1);
         EXPECT_EQ(c.page_size(), -1);
         EXPECT_EQ(c.picking_type(), "020000");
       }},
      {"listWriteOffItems",
       // As the app's bridge sends them: parsed from text, whole numbers unsigned.
       Json::parse(
           R"({"type": "d", "startDate": "20240101", "endDate": "", "pageIndex": 2,
               "pageSize": 50})"),
       "ListPickHistoryApp", "app.listPickHistoryApp", listKeys,
       [](const backoffice::Received& r) {
         // A given start date is sent as it is, while the empty end date falls back to the clock's
         // day. The whole numbers parsed from text must arrive as 2 and 50.
         const auto c = r.as<ListPickHistoryAppRequest>().content();
         EXPECT_EQ(c.start_date(), "20240101");
         EXPECT_EQ(c.end_date(), "20240315");
         EXPECT_EQ(c.pick_state(), "0900");
         EXPECT_EQ(c.page_index(), 2);
         EXPECT_EQ(c.page_size(), 50);
         EXPECT_EQ(c.picking_type(), "030200");
       }},
      {"listAcceptanceItemsByDocIdApp",
       {{"type", "D"}, {"docId", "DOC"}},
       "ListPickHistoryApp",
       "app.listPickHistoryApp",
       listKeys,
       [](const backoffice::Received& r) {
         // Against the first row, this type "D" with a document id expects state "0000" instead of
         // "0900", while the picking code stays "020000".
         const auto c = r.as<ListPickHistoryAppRequest>().content();
         EXPECT_EQ(c.pick_state(), "0000");
         EXPECT_EQ(c.picking_type(), "020000");
       }},
      {"listWriteOffItemsByDocIdApp", Json::object(), "ListPickHistoryApp",
       "app.listPickHistoryApp", listKeys,
       [](const backoffice::Received& r) {
         // Even with no document id given, the by-document write-off list still gets the default
         // start date.
         const auto c = r.as<ListPickHistoryAppRequest>().content();
         EXPECT_EQ(c.pick_state(), "0900");
         EXPECT_EQ(c.picking_type(), "030200");
         EXPECT_EQ(c.start_date(), "20240214");
       }},
      {"addAcceptanceItem",
       {{"name", "In"}, {"supplierId", "SUP"}, {"storePlaceId", "P1"}, {"items", line}},
       "AddPickHistoryApp",
       "app.addPickHistoryApp",
       {"resCode", "message", "acceptanceItemsId"},
       [](const backoffice::Received& r) {
         // The line's qty arrives as product_qty. Its missing unit is sent as "796" and the
         // missing document id as an empty string.
         const auto c = r.as<AddPickHistoryAppRequest>().content();
         EXPECT_EQ(c.store_id(), "S1");
         EXPECT_EQ(c.store_terminal_id(), "T1");
         EXPECT_EQ(c.pick_state(), "0000");
         EXPECT_EQ(c.picking_type(), "020000");
         EXPECT_EQ(c.name(), "In");
         EXPECT_EQ(c.supplier_id(), "SUP");
         EXPECT_EQ(c.store_place_id(), "P1");
         EXPECT_EQ(c.doc_id(), "");
         ASSERT_EQ(c.items_size(), 1);
         EXPECT_EQ(c.items(0).item_id(), "I1");
         EXPECT_EQ(c.items(0).product_qty(), 1.5);
         EXPECT_EQ(c.items(0).item_unit(), "796");
       }},
      {"addWriteOffItem",
       {{"type", "C"}, {"items", line}},
       "AddPickHistoryApp",
       "app.addPickHistoryApp",
       {"resCode", "message", "writeOffItemsId"},
       [](const backoffice::Received& r) {
         const auto c = r.as<AddPickHistoryAppRequest>().content();
         EXPECT_EQ(c.pick_state(), "0900");
         EXPECT_EQ(c.picking_type(), "030200");
       }},
      {"updateAcceptanceItem",
       {{"acceptanceItemsId", "A9"}, {"name", "Fixed"}},
       "UpdatePickHistoryApp",
       "app.updatePickHistoryApp",
       {"resCode", "message", "acceptanceItemsId"},
       [](const backoffice::Received& r) {
         // An update without an "items" parameter sends no lines, not an empty placeholder line.
         const auto c = r.as<UpdatePickHistoryAppRequest>().content();
         EXPECT_EQ(c.pick_history_id(), "A9");
         EXPECT_EQ(c.pick_state(), "0000");
         EXPECT_EQ(c.picking_type(), "020000");
         EXPECT_EQ(c.name(), "Fixed");
         EXPECT_EQ(c.items_size(), 0);
       }},
      {"updateWriteOffItem",
       {{"writeOffItemsId", "W9"}, {"items", line}},
       "UpdatePickHistoryApp",
       "app.updatePickHistoryApp",
       {"resCode", "message", "writeOffItemsId"},
       [](const backoffice::Received& r) {
         // The single line given in the params must come through as exactly one request line.
         const auto c = r.as<UpdatePickHistoryAppRequest>().content();
         EXPECT_EQ(c.pick_history_id(), "W9");
         EXPECT_EQ(c.picking_type(), "030200");
         EXPECT_EQ(c.items_size(), 1);
       }},
      {"deleteAcceptanceItem",
       {{"acceptanceItemsId", "A9"}},
       "DeletePickHistoryApp",
       "app.deletePickHistoryApp",
       {"resCode", "message", "acceptanceItemsId"},
       [](const backoffice::Received& r) {
         // A delete also carries the terminal id from the pairing.
         const auto c = r.as<DeletePickHistoryAppRequest>().content();
         EXPECT_EQ(c.pick_history_id(), "A9");
         EXPECT_EQ(c.store_terminal_id(), "T1");
       }},
      {"deleteWriteOffItem",
       {{"writeOffItemsId", "W9"}},
       "DeletePickHistoryApp",
       "app.deletePickHistoryApp",
       {"resCode", "message", "writeOffItemsId"},
       [](const backoffice::Received& r) {
         EXPECT_EQ(r.as<DeletePickHistoryAppRequest>().content().pick_history_id(), "W9");
       }},
      {"detailAcceptanceItem",
       {{"acceptanceItemsId", "A9"}},
       "ReadPickHistoryItemApp",
       "app.readPickHistoryItemApp",
       {"resCode", "message", "acceptanceItemsId", "date", "name", "type", "supplierId", "items"},
       [](const backoffice::Received& r) {
         EXPECT_EQ(r.as<ReadPickHistoryItemAppRequest>().content().pick_history_id(), "A9");
       }},
      {"detailWriteOffItem",
       {{"writeOffItemsId", "W9"}},
       "ReadPickHistoryItemApp",
       "app.readPickHistoryItemApp",
       {"resCode", "message", "writeOffItemsId", "date", "name", "type", "supplierId", "items"},
       [](const backoffice::Received& r) {
         EXPECT_EQ(r.as<ReadPickHistoryItemAppRequest>().content().pick_history_id(), "W9");
       }},
      {"listSupplier", Json::object(), "ListSupplier", "app.listSupplier", listKeys,
       [](const backoffice::Received& r) {
         // The supplier list takes no parameters of its own, so only the paired ids are checked.
         const auto c = r.as<ListSupplierRequest>().content();
         EXPECT_EQ(c.store_id(), "S1");
         EXPECT_EQ(c.store_terminal_id(), "T1");
       }},
      {"addSupplier",
       {{"name", "Acme"}},
       "AddSupplier",
       "app.addSupplier",
       {"resCode", "message", "supplierId"},
       [](const backoffice::Received& r) {
         EXPECT_EQ(r.as<AddSupplierRequest>().content().name(), "Acme");
       }},
      {"updateSupplier",
       {{"supplierId", "SP"}, {"name", "Acme 2"}},
       "UpdateSupplier",
       "app.updateSupplier",
       {"resCode", "message", "supplierId"},
       [](const backoffice::Received& r) {
         const auto c = r.as<UpdateSupplierRequest>().content();
         EXPECT_EQ(c.supplier_id(), "SP");
         EXPECT_EQ(c.name(), "Acme 2");
       }},
      {"deleteSupplier",
       {{"supplierId", "SP"}},
       "DeleteSupplier",
       "app.deleteSupplier",
       {"resCode", "message", "supplierId"},
       [](const backoffice::Received& r) {
         EXPECT_EQ(r.as<DeleteSupplierRequest>().content().supplier_id(), "SP");
       }},
      {"listRevisionItems", Json::object(), "ListRevisionItems", "app.listRevisionItems", listKeys,
       [](const backoffice::Received& r) {
         // The revision list defaults to type "D" and uses the same date range and paging defaults
         // as the pick history lists.
         const auto c = r.as<ListRevisionItemsRequest>().content();
         EXPECT_EQ(c.type(), "D");
         EXPECT_EQ(c.start_date(), "20240214");
         EXPECT_EQ(c.end_date(), "20240315");
         EXPECT_EQ(c.page_index(), 1);
         EXPECT_EQ(c.page_size(), -1);
       }},
      {"listRevisionItemsByDocId",
       {{"docId", "DOC"}, {"pageSize", 10}},
       "ListRevisionItemsByDocId",
       "app.listRevisionItemsByDocId",
       listKeys,
       [](const backoffice::Received& r) {
         // A given page size is kept while the page index still defaults to 1.
         const auto c = r.as<ListRevisionItemsByDocIdRequest>().content();
         EXPECT_EQ(c.type(), "D");
         EXPECT_EQ(c.doc_id(), "DOC");
         EXPECT_EQ(c.page_index(), 1);
         EXPECT_EQ(c.page_size(), 10);
       }},
      {"listRevisionItemsBySubId",
       {{"docId", "DOC"}, {"subId", "2"}},
       "ListRevisionItemsBySubId",
       "app.listRevisionItemsBySubId",
       {"resCode", "message", "count", "revisionItemsId", "availableSubId", "items"},
       [](const backoffice::Received& r) {
         const auto c = r.as<ListRevisionItemsBySubIdRequest>().content();
         EXPECT_EQ(c.doc_id(), "DOC");
         EXPECT_EQ(c.sub_id(), "2");
       }},
      {"addRevisionItems",
       {{"date", "20240315"},
        {"name", "Count"},
        {"docId", "DOC"},
        {"subId", "1"},
        {"storePlaceId", "P1"},
        {"upperRevisionItemsId", "UP"},
        {"items", Json::parse(R"([{"qty": 2.0, "realQty": 1.5}])")}},
       "AddRevisionItem",
       "app.addRevisionItems",
       {"resCode", "message", "revisionItemsId"},
       [](const backoffice::Received& r) {
         // The login id is taken from the preferences ("clerk", set by the fixture), not from the
         // params, and the line's realQty arrives as real_qty.
         const auto c = r.as<AddRevisionItemRequest>().content();
         EXPECT_EQ(c.type(), "D");
         EXPECT_EQ(c.date(), "20240315");
         EXPECT_EQ(c.name(), "Count");
         EXPECT_EQ(c.doc_id(), "DOC");
         EXPECT_EQ(c.sub_id(), "1");
         EXPECT_EQ(c.store_place_id(), "P1");
         EXPECT_EQ(c.upper_revision_items_id(), "UP");
         EXPECT_EQ(c.login_id(), "clerk");
         ASSERT_EQ(c.items_size(), 1);
         EXPECT_EQ(c.items(0).real_qty(), 1.5);
       }},
      {"updateRevisionItem",
       {{"revisionItemsId", "R1"}, {"type", "C"}},
       "UpdateRevisionItem",
       "app.updateRevisionItem",
       {"resCode", "message", "revisionItemsId"},
       [](const backoffice::Received& r) {
         // The type given in the params ("C") overrides the "D" default, and an update without
         // items sends none.
         const auto c = r.as<UpdateRevisionItemRequest>().content();
         EXPECT_EQ(c.revision_items_id(), "R1");
         EXPECT_EQ(c.type(), "C");
         EXPECT_EQ(c.login_id(), "clerk");
         EXPECT_EQ(c.items_size(), 0);
       }},
      {"deleteRevisionItem",
       {{"revisionItemsId", "R1"}},
       "DeleteRevisionItem",
       "app.deleteRevisionItem",
       {"resCode", "message", "revisionItemsId"},
       [](const backoffice::Received& r) {
         EXPECT_EQ(r.as<DeleteRevisionItemRequest>().content().revision_items_id(), "R1");
       }},
      {"detailRevisionItems",
       {{"revisionItemsId", "R1"}},
       "DetailRevisionItems",
       "app.detailRevisionItems",
       {"resCode", "message", "date", "name", "items"},
       [](const backoffice::Received& r) {
         EXPECT_EQ(r.as<DetailRevisionItemsRequest>().content().revision_items_id(), "R1");
       }},
      {"detailRevisionItemsSum",
       {{"revisionItemsId", "R2"}},
       "DetailRevisionItemsSum",
       "app.detailRevisionItemsSum",
       {"resCode", "message", "date", "name", "items"},
       [](const backoffice::Received& r) {
         // The sum command's request is decoded with the same DetailRevisionItemsRequest type as
         // the plain detail command.
         EXPECT_EQ(r.as<DetailRevisionItemsRequest>().content().revision_items_id(), "R2");
       }},
      {"detailRevisionItemsCheck",
       {{"revisionItemsId", "R3"}},
       "DetailRevisionItemsCheck",
       "app.detailRevisionItemsCheck",
       {"resCode", "message", "date", "name", "items"},
       [](const backoffice::Received& r) {
         // The check variant also carries the paired terminal id.
         const auto c = r.as<DetailRevisionItemsRequest>().content();
         EXPECT_EQ(c.revision_items_id(), "R3");
         EXPECT_EQ(c.store_terminal_id(), "T1");
       }},
      {"balanceItems",
       {{"itemId", "I1"},
        {"itemGroupId", "G1"},
        {"name", "Tea"},
        {"barcode", "42"},
        {"storePlaceId", "P1"},
        {"pageIndex", 3}},
       "BalanceItems",
       "app.balanceItems",
       {"resCode", "message", "count", "totalCount", "items"},
       [](const backoffice::Received& r) {
         // Filters pass through one by one. The page index given is kept, page size defaults to -1
         // and doc id to empty.
         const auto c = r.as<BalanceItemRequest>().content();
         EXPECT_EQ(c.item_id(), "I1");
         EXPECT_EQ(c.item_group_id(), "G1");
         EXPECT_EQ(c.name(), "Tea");
         EXPECT_EQ(c.barcode(), "42");
         EXPECT_EQ(c.store_place_id(), "P1");
         EXPECT_EQ(c.page_index(), 3);
         EXPECT_EQ(c.page_size(), -1);
         EXPECT_EQ(c.doc_id(), "");
       }},
      {"itemForInventory",
       {{"itemId", "I1"},
        {"barcode", "42"},
        {"name", "Tea"},
        {"itemGroupId", "G1"},
        {"storePlaceId", "P1"}},
       "ItemForInventory",
       "app.itemForInventory",
       listKeys,
       [](const backoffice::Received& r) {
         // This request also carries the store id from the pairing.
         const auto c = r.as<ItemForInventoryRequest>().content();
         EXPECT_EQ(c.store_id(), "S1");
         EXPECT_EQ(c.item_id(), "I1");
         EXPECT_EQ(c.barcode(), "42");
         EXPECT_EQ(c.name(), "Tea");
         EXPECT_EQ(c.item_group_id(), "G1");
         EXPECT_EQ(c.store_place_id(), "P1");
       }},
  };
  // Every row runs against the same simulator, and several rows share a method, so what it has
  // received builds up across rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Counting first lets the check below demand exactly one new request per command, even on a
    // method that earlier rows already hit.
    const auto before = sim_.received(path(c.method)).size();
    const Json answer = call(std::string("inventory.") + c.command, c.params);
    // Two levels of status: the facade's own code (200, "success") wraps the back-office result,
    // which sits inside content as resCode "00".
    ASSERT_EQ(Pelmo::resCode(answer), 200) << answer.dump();
    EXPECT_EQ(Pelmo::resMessage(answer), "success");
    const Json& content = answer["content"];
    EXPECT_EQ(keysOf(content), c.keys) << content.dump();
    EXPECT_EQ(content["resCode"], "00");
    EXPECT_EQ(content["message"], "success");

    const auto received = sim_.received(path(c.method));
    ASSERT_EQ(received.size(), before + 1);
    // Every request is decoded as ListSupplierRequest only to read its common header, so this
    // holds only while every request type decodes its common part the same way.
    const auto header = received.back().as<ListSupplierRequest>().common();
    EXPECT_EQ(header.targetpackage(), "g00.inventory.v1");
    // The api string is not always the method name: AddRevisionItem, for one, is expected as
    // "app.addRevisionItems".
    EXPECT_EQ(header.targetapi(), c.api);
    c.check(received.back());
  }
}

TEST_F(InventoryCallsTest, RepliesBecomeAnswerMapsInReplyOrder) {
  // A standing reply for ListPickHistoryApp: one full item, one with only an id, and a total count
  // of 9.
  ListPickHistoryAppResponse docs;
  auto* first = docs.mutable_content()->add_items();
  first->set_pick_history_id("P1");
  first->set_name("Morning");
  first->set_price(250.75);
  first->set_date("20240301");
  first->set_pick_state("0900");
  docs.mutable_content()->add_items()->set_pick_history_id("P2");
  docs.mutable_content()->set_count(2);
  docs.mutable_content()->set_total_count(9);
  sim_.setReply(path("ListPickHistoryApp"), docs);

  // The id is renamed to writeOffItemsId and state "0900" reads as type "C". The bare item gets ""
  // and 0.0 for its missing fields and type "D". Only count appears; the reply's total count of 9
  // does not.
  const Json writeOffs = call("inventory.listWriteOffItems")["content"];
  EXPECT_EQ(writeOffs, Json::parse(R"({"resCode": "00", "message": "success", "count": 2,
    "items": [{"writeOffItemsId": "P1", "name": "Morning", "type": "C", "date": "20240301",
               "price": 250.75},
              {"writeOffItemsId": "P2", "name": "", "type": "D", "date": "", "price": 0.0}]})"));
  // Listed by document, write-offs carry their id under the acceptance key.
  const Json byDoc = call("inventory.listWriteOffItemsByDocIdApp")["content"];
  // The same standing reply serves this second command, and here the id comes back under
  // acceptanceItemsId only.
  EXPECT_EQ(byDoc["items"][0]["acceptanceItemsId"], "P1");
  EXPECT_FALSE(byDoc["items"][0].contains("writeOffItemsId"));

  BalanceItemResponse balance;
  balance.mutable_content()->set_count(1);
  balance.mutable_content()->set_total_count(40);
  auto* item = balance.mutable_content()->add_items();
  item->set_item_id("I1");
  item->set_qty(3.25);
  item->set_last_purchase_price(99.5);
  item->set_is_marking(true);
  sim_.setReply(path("BalanceItems"), balance);
  // Unlike the pick history list, the balance answer does carry totalCount, and each item has a
  // fixed twelve-key order.
  const Json balances = call("inventory.balanceItems")["content"];
  EXPECT_EQ(balances["count"], 1);
  EXPECT_EQ(balances["totalCount"], 40);
  EXPECT_EQ(keysOf(balances["items"][0]),
            (std::vector<std::string>{"itemId", "itemGroupId", "name", "imageUrl", "salePrice",
                                      "purchasePrice", "lastPurchasePrice", "isMarking", "qty",
                                      "barcode", "isFavorite", "itemUnit"}));
  EXPECT_EQ(balances["items"][0]["qty"], 3.25);
  EXPECT_EQ(balances["items"][0]["lastPurchasePrice"], 99.5);
  EXPECT_EQ(balances["items"][0]["isMarking"], true);

  ReadPickHistoryItemAppResponse detail;
  detail.mutable_content()->set_pick_history_id("A1");
  detail.mutable_content()->set_supplier_id("SUP");
  detail.mutable_content()->set_pick_state("0900");
  detail.mutable_content()->add_items()->set_item_name("Milk");
  sim_.setReply(path("ReadPickHistoryItemApp"), detail);
  // State "0900" again reads as type "C", while the item with no state reads as "D". Its missing
  // unit comes back empty, not as the "796" the add request defaults to.
  const Json read =
      call("inventory.detailAcceptanceItem", {{"acceptanceItemsId", "A1"}})["content"];
  EXPECT_EQ(read["acceptanceItemsId"], "A1");
  EXPECT_EQ(read["supplierId"], "SUP");
  EXPECT_EQ(read["type"], "C");
  EXPECT_EQ(read["items"][0]["name"], "Milk");
  EXPECT_EQ(read["items"][0]["type"], "D");
  EXPECT_EQ(read["items"][0]["itemUnit"], "");

  ListRevisionItemsBySubIdResponse bySub;
  bySub.mutable_content()->set_count(1);
  bySub.mutable_content()->set_revision_items_id("R1");
  bySub.mutable_content()->set_available_sub_id("3");
  auto* revision = bySub.mutable_content()->add_items();
  revision->set_revision_items_id("R1");
  revision->set_login_id("clerk");
  revision->set_price(10.5);
  revision->set_store_place_id("P1");
  sim_.setReply(path("ListRevisionItemsBySubId"), bySub);
  // The by-sub answer lifts revisionItemsId and availableSubId to the top level, and each item
  // follows its own nine-key order.
  const Json sub = call("inventory.listRevisionItemsBySubId")["content"];
  EXPECT_EQ(sub["revisionItemsId"], "R1");
  EXPECT_EQ(sub["availableSubId"], "3");
  EXPECT_EQ(keysOf(sub["items"][0]),
            (std::vector<std::string>{"revisionItemsId", "name", "type", "price", "date", "docId",
                                      "upperRevisionItemsId", "subId", "loginId"}));
  EXPECT_EQ(sub["items"][0]["price"], 10.5);
}

TEST_F(InventoryCallsTest, ARefusalIsAnAnswerAndAnEmptyReplyReadsAsDefaults) {
  // A step that answers with a back-office error code and message, not a transport failure.
  backoffice::Step refusal;
  refusal.resCode = "E42";
  refusal.resMessage = "denied";
  // Both methods are scripted with the refusal, so the first call to each gets it.
  sim_.script(path("DeleteSupplier"), {refusal});
  sim_.script(path("AddPickHistoryApp"), {refusal});
  // Created before the calls so that their log lines are captured.
  LogCapture log;

  // A refusal is still a facade success (200). The back-office code and message are passed on
  // inside content and the id field is empty.
  const Json deleted = call("inventory.deleteSupplier", {{"supplierId", "SP"}});
  EXPECT_EQ(Pelmo::resCode(deleted), 200);
  EXPECT_EQ(deleted["content"],
            Json::parse(R"({"resCode": "E42", "message": "denied", "supplierId": ""})"));
  // An items list holding one empty line passes validation, so this call reaches the scripted
  // refusal.
  const Json added = call("inventory.addWriteOffItem", {{"items", Json::parse("[{}]")}});
  EXPECT_EQ(added["content"],
            Json::parse(R"({"resCode": "E42", "message": "denied", "writeOffItemsId": ""})"));

  // No standing reply: a success header and no content.
  const Json bySub = call("inventory.listRevisionItemsBySubId")["content"];
  // Every field falls back to its empty default, and the count is 0.
  EXPECT_EQ(bySub, Json::parse(R"({"resCode": "00", "message": "success", "count": 0,
    "revisionItemsId": "", "availableSubId": "", "items": []})"));
  // Called with no id at all, yet still sent; the missing type defaults to "D" and items to an
  // empty list.
  const Json detail = call("inventory.detailWriteOffItem")["content"];
  EXPECT_EQ(detail["type"], "D");
  EXPECT_EQ(detail["items"], Json::array());

  // Each call logs one line ending in FAIL or SUCCESS; a refused reply counts as FAIL even though
  // the facade answered 200.
  const auto lines = log.lines();
  auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("+++ deleteSupplier >>> FAIL"));
  EXPECT_TRUE(has("+++ addWriteOffItem >>> FAIL"));
  EXPECT_TRUE(has("+++ listRevisionItemsBySubId >>> SUCCESS"));
}

TEST_F(InventoryCallsTest, AddRevisionLogsUnderItsDocumentName) {
  LogCapture log;
  // Called without parameters; only the log line matters here.
  call("inventory.addRevisionItems");
  const auto lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("+++ addRevisionItems >>> SUCCESS") != std::string::npos;
  }));
}

// Checks that the store, terminal and login ids are read from the preferences on every call and
// not fixed at login.
TEST_F(InventoryCallsTest, AfterPairingWithAnotherStoreEveryCallSendsItsIds) {
  ASSERT_EQ(Pelmo::resCode(call("inventory.listSupplier")), 200);
  pair("S2", "T2");
  SettingsWorld::prefs().setLoginId("manager");
  ASSERT_EQ(Pelmo::resCode(call("inventory.listSupplier")), 200);
  ASSERT_EQ(Pelmo::resCode(call("inventory.itemForInventory")), 200);
  ASSERT_EQ(Pelmo::resCode(call("inventory.addRevisionItems")), 200);

  const auto lists = sim_.received(path("ListSupplier"));
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].as<ListSupplierRequest>().content().store_id(), "S1");
  EXPECT_EQ(lists[1].as<ListSupplierRequest>().content().store_id(), "S2");
  EXPECT_EQ(lists[1].as<ListSupplierRequest>().content().store_terminal_id(), "T2");
  // last reports a failure itself and returns an empty request when nothing was received, so this
  // does not read past an empty list.
  EXPECT_EQ(last<ItemForInventoryRequest>(path("ItemForInventory")).content().store_id(), "S2");
  const auto added = last<AddRevisionItemRequest>(path("AddRevisionItem")).content();
  EXPECT_EQ(added.store_id(), "S2");
  EXPECT_EQ(added.login_id(), "manager");
}

// Each row's method must never have received anything, which shows the input was rejected before
// any request was built.
TEST_F(InventoryCallsTest, BadInputIsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* command;
    Json params;
    std::int64_t code;
    std::string says;
    const char* method;  // that must stay untouched
  };
  const Case cases[] = {
      {"deleteAcceptanceItem",
       {{"acceptanceItemsId", 5}},
       500,
       "acceptanceItemsId",
       "DeletePickHistoryApp"},
      {"listAcceptanceItemsByDocIdApp", {{"docId", 12}}, 500, "docId", "ListPickHistoryApp"},
      {"listRevisionItems", {{"pageIndex", 1.5}}, 500, "pageIndex", "ListRevisionItems"},
      {"balanceItems", {{"pageSize", "10"}}, 500, "pageSize", "BalanceItems"},
      {"balanceItems", Json::parse(R"({"pageSize": 2147483648})"), 500, "pageSize", "BalanceItems"},
      {"addWriteOffItem", {{"items", "x"}}, 500, "items", "AddPickHistoryApp"},
      {"updateAcceptanceItem",
       {{"items", Json::parse("[1]")}},
       500,
       "items",
       "UpdatePickHistoryApp"},
      {"addAcceptanceItem",
       {{"items", Json::parse(R"([{"qty": "2"}])")}},
       500,
       "Line 1: \"qty\"",
       "AddPickHistoryApp"},
      {"updateWriteOffItem",
       {{"items", Json::parse(R"([{}, {"isDeleted": 1}])")}},
       500,
       "Line 2: \"isDeleted\"",
       "UpdatePickHistoryApp"},
      {"addRevisionItems",
       {{"items", Json::parse(R"([{"qty": 3}])")}},
       500,
       "Line 1: \"qty\"",
       "AddRevisionItem"},
      {"listSupplier", Json::array(), 500, "map", "ListSupplier"},
      {"addAcceptanceItem", Json::object(), 404, "items_empty", "AddPickHistoryApp"},
      {"addWriteOffItem", {{"items", Json::array()}}, 404, "items_empty", "AddPickHistoryApp"},
      {"addSupplier", Json::object(), 400, "name_empty", "AddSupplier"},
      {"addSupplier", {{"name", ""}}, 400, "name_empty", "AddSupplier"},
      {"listStock", Json::object(), 501, "Not implemented", "ListSupplier"},
  };
  // The simulator is fresh for this test and no row sends a request, so each method stays empty
  // for the whole loop.
  for (const Case& c : cases) {
    const Json answer = call(std::string("inventory.") + c.command, c.params);
    EXPECT_EQ(Pelmo::resCode(answer), c.code) << c.command << " " << c.params.dump();
    EXPECT_NE(Pelmo::resMessage(answer).find(c.says), std::string::npos)
        << c.command << ": " << Pelmo::resMessage(answer);
    EXPECT_TRUE(sim_.received(path(c.method)).empty()) << c.command;
  }
}

TEST_F(InventoryCallsTest, AFailedCallIsTheFacadesServerError) {
  backoffice::Step down;
  down.status = grpc::StatusCode::UNAVAILABLE;
  down.message = "back office down";
  // A transport failure, not a refusal: the scripted call ends with gRPC status UNAVAILABLE.
  sim_.script(path("ListSupplier"), {down});
  const Json answer = call("inventory.listSupplier");
  // Unlike a refusal, the failure becomes the facade's own 500, with the message carrying the
  // exception name and code "EC9999".
  EXPECT_EQ(Pelmo::resCode(answer), 500);
  EXPECT_EQ(Pelmo::resMessage(answer), "GRpcException: [EC9999] back office down");
}

TEST_F(InventoryCallsTest, StorePlacesAreListedFromTheLocalDatabase) {
  // No SettingsWorld exists yet at this point, so the command finds the local database closed and
  // answers 500.
  const Json closed = call("inventory.listStorePlace");
  EXPECT_EQ(Pelmo::resCode(closed), 500);
  EXPECT_NE(Pelmo::resMessage(closed).find("not open"), std::string::npos) << closed.dump();

  // Once a SettingsWorld exists, the command answers 200 and an empty table gives an empty list.
  SettingsWorld world;
  const Json none = call("inventory.listStorePlace");
  EXPECT_EQ(Pelmo::resCode(none), 200);
  EXPECT_EQ(none["content"], Json::array());

  // Inserts one place for store "S1" on the engine thread; its short name is its id, and placeDesc
  // is never set.
  auto place = [&](const char* id, std::optional<std::string> isDefault, const char* revised) {
    entity::StorePlace row;
    row.storePlaceId = id;
    row.storeId = "S1";
    row.placeType = "W";
    row.isDefault = std::move(isDefault);
    row.placeName = std::string("Place ") + id;
    row.placeShortName = id;
    row.lastRevisionDatetime = revised;
    onEngine([&] { world.db().storePlaceDao().insertOne(row); });
  };
  // Inserted out of order: B is the only place with isDefault "1" and carries the middle revision
  // date.
  place("B", "1", "20240101000000000");
  place("A", "0", "20230101000000000");
  place("C", "0", "20240201000000000");
  const Json listed = call("inventory.listStorePlace");
  ASSERT_EQ(Pelmo::resCode(listed), 200);
  const Json& places = listed["content"];
  ASSERT_EQ(places.size(), 3u);
  // The expected order C, A, B puts the two "0" places first, newer revision first, and the "1"
  // place last.
  EXPECT_EQ(places[0]["storePlaceId"], "C");
  EXPECT_EQ(places[1]["storePlaceId"], "A");
  EXPECT_EQ(places[2]["storePlaceId"], "B");
  // The answer has six keys: storeId and the revision time are left out, and the unset description
  // comes back as null.
  EXPECT_EQ(places[0], Json::parse(R"({"storePlaceId": "C", "placeType": "W", "isDefault": "0",
    "placeName": "Place C", "placeShortName": "C", "placeDesc": null})"));
}

}  // namespace
}  // namespace pelmo::testing
