/*
 * Checks InventoryService's builders and converters: the rule between document types and pick
 * states, how request lines take their defaults and keep their order, how a line value of the
 * wrong kind rejects the whole request with a message naming the line and key, and the exact maps
 * and printed text made from replies. gtest builds a fresh fixture for each test, so the store id
 * "S1", the terminal id "T1" and the login "clerk" are in the preferences before any builder reads
 * them.
 */
#include "inventory/InventoryService.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "Database/BusinessLogic/testing/SettingsWorld.h"

namespace pelmo::inventory {
namespace {

using api::v1::PickHistoryApp;
using api::v1::PickHistoryItemApp;

// Writes the pairing and login into the shared test preferences in the constructor. This runs
// before each test body, and the builders read these values at every call.
struct InventoryServiceTest : ::testing::Test {
  InventoryServiceTest() {
    auto& prefs = pelmo::testing::SettingsWorld::prefs();
    prefs.setStoreId("S1");
    prefs.setStoreTerminalId("T1");
    prefs.setLoginId("clerk");
  }
  InventoryService service;
};

// Only the exact text "D" is sent as "0000". Case matters and there is no trimming, so "d", "" and
// any other type are sent as "0900".
TEST_F(InventoryServiceTest, TypesAndPickStatesConvertByOneRule) {
  struct Case {
    const char* type;
    const char* sent;
  };
  for (const Case& c : {Case{"D", "0000"}, Case{"C", "0900"}, Case{"d", "0900"}, Case{"", "0900"},
                        Case{"X", "0900"}})
    EXPECT_EQ(InventoryService::pickStateOf(c.type), c.sent) << c.type;
  struct Back {
    const char* state;
    const char* type;
  };
  // Only the exact "0900" reads back as "C". A longer text such as "09000" and the empty text both
  // read as "D".
  for (const Back& c : {Back{"0900", "C"}, Back{"0000", "D"}, Back{"", "D"}, Back{"09000", "D"}})
    EXPECT_EQ(InventoryService::typeOf(c.state), c.type) << c.state;
}

TEST_F(InventoryServiceTest, LinesTakeTheirDefaultsAndKeepTheirOrder) {
  // Three lines: one with every key set, an empty map that must take every default, and one whose
  // "qty" is null and so counts as missing.
  const Json lines = Json::parse(R"([
    {"id": "L1", "itemId": "I1", "name": "Tea", "barcode": "42", "salePrice": 1.5,
     "purchasePrice": 0.75, "qty": 3.0, "memo": "m", "isDeleted": true, "itemUnit": "kg"},
    {},
    {"qty": null, "realQty": 2.5}
  ])");
  // The first argument is the document's pick state. The lines themselves are expected to carry no
  // pick state of their own.
  const auto picks = service.AddPickHistoryAppRequestData("0000", InventoryService::kWriteOff,
                                                          "Doc", "SUP", "P1", lines);
  ASSERT_EQ(picks.items_size(), 3);
  const PickHistoryItemApp& full = picks.items(0);
  EXPECT_EQ(full.pick_history_item_id(), "L1");
  EXPECT_EQ(full.item_id(), "I1");
  EXPECT_EQ(full.item_name(), "Tea");
  EXPECT_EQ(full.barcode(), "42");
  EXPECT_EQ(full.sale_price(), 1.5);
  EXPECT_EQ(full.purchase_price(), 0.75);
  EXPECT_EQ(full.product_qty(), 3.0);
  EXPECT_EQ(full.memo(), "m");
  EXPECT_TRUE(full.is_deleted());
  EXPECT_EQ(full.item_unit(), "kg");
  EXPECT_TRUE(full.pick_state().empty());
  const PickHistoryItemApp& bare = picks.items(1);
  // An empty line still gets the unit "796", while its texts stay empty and its numbers and flags
  // stay zero or false.
  EXPECT_EQ(bare.item_unit(), "796");
  EXPECT_FALSE(bare.is_deleted());
  EXPECT_EQ(bare.product_qty(), 0.0);
  EXPECT_TRUE(bare.item_id().empty());
  // The ids come from the preferences set in the fixture, not from the arguments.
  EXPECT_EQ(picks.store_id(), "S1");
  EXPECT_EQ(picks.store_terminal_id(), "T1");
  EXPECT_EQ(picks.picking_type(), "030200");
  // An add request carries no document id; only the update builder takes one.
  EXPECT_TRUE(picks.doc_id().empty());

  // The same lines go through the revision builder, which reads its own keys, such as "realQty",
  // from each line.
  const auto revision =
      service.addRevisionItemRequestData("20240101", "D", "Count", "DOC", "SUB", "P1", "UP", lines);
  ASSERT_EQ(revision.items_size(), 3);
  EXPECT_EQ(revision.items(0).qty(), 3.0);
  // The null "qty" of the third line takes its default of 0 while its "realQty" is still read.
  EXPECT_EQ(revision.items(2).real_qty(), 2.5);
  EXPECT_EQ(revision.items(2).qty(), 0.0);
  // The revision request also carries the login id from the preferences.
  EXPECT_EQ(revision.login_id(), "clerk");
}

TEST_F(InventoryServiceTest, ALineValueOfAnotherKindFailsTheWholeRequest) {
  struct Case {
    Json lines;
    const char* named;  // what the error names
  };
  // A whole number such as 3 is not accepted where a real number is expected, and 1 is not a flag.
  // Lines are counted from 1, and lines that are a map instead of a list fail as a whole.
  const Case cases[] = {
      {Json::parse(R"([{"qty": 1.0}, {"qty": "2"}])"), "Line 2: \"qty\""},
      {Json::parse(R"([{"qty": 3}])"), "Line 1: \"qty\""},
      {Json::parse(R"([{"isDeleted": 1}])"), "Line 1: \"isDeleted\""},
      {Json::parse(R"([{"name": 7}])"), "Line 1: \"name\""},
      {Json::parse(R"([{"itemUnit": false}])"), "Line 1: \"itemUnit\""},
      {Json::parse(R"([{}, "x"])"), "Line 2"},
      {Json::parse(R"({"qty": 1.0})"), "list of maps"},
  };
  for (const Case& c : cases) {
    try {
      // The update builder checks every line before it returns, so one bad line fails the whole
      // call.
      service.UpdatePickHistoryAppRequestData("DOC", "0000", InventoryService::kAcceptance, "", "",
                                              "", c.lines);
      // Reached only if no exception was thrown, that is, if the builder accepted the bad lines.
      ADD_FAILURE() << "accepted " << c.lines.dump();
    } catch (const std::invalid_argument& error) {
      // The message must contain the line number and the quoted key, as given in each case.
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
  // Revision lines are read with their own keys: "isDeleted" is not one of them.
  EXPECT_NO_THROW(service.updateRevisionItemRequestData("", "D", "", "R", "", "", "", "",
                                                        Json::parse(R"([{"isDeleted": 1}])")));
  // "realQty" is one of the revision keys, so an integer in it is rejected.
  EXPECT_THROW(service.updateRevisionItemRequestData("", "D", "", "R", "", "", "", "",
                                                     Json::parse(R"([{"realQty": 1}])")),
               std::invalid_argument);
}

TEST_F(InventoryServiceTest, RepliesBecomeFreshMapsInReplyOrder) {
  google::protobuf::RepeatedPtrField<PickHistoryApp> docs;
  PickHistoryApp& first = *docs.Add();
  first.set_pick_history_id("P1");
  first.set_name("First");
  first.set_price(12.5);
  first.set_date("20240102");
  first.set_pick_state("0900");
  first.set_picking_type("030200");
  PickHistoryApp& second = *docs.Add();
  second.set_pick_history_id("P2");
  second.set_pick_state("");
  // The caller passes the id key, so the same converter serves both write-off and acceptance
  // lists.
  const Json listed =
      InventoryService::ListPickHistoryAppResponseItemsData(docs, "writeOffItemsId");
  // The empty pick state of the second document reads as "D", and the fields it never set come out
  // as "" and 0.0.
  EXPECT_EQ(listed, Json::parse(R"([
    {"writeOffItemsId": "P1", "name": "First", "type": "C", "date": "20240102", "price": 12.5},
    {"writeOffItemsId": "P2", "name": "", "type": "D", "date": "", "price": 0.0}])"));
  // Json keeps keys in the order they were inserted, and the id key comes first.
  EXPECT_EQ(listed[0].begin().key(), "writeOffItemsId");

  google::protobuf::RepeatedPtrField<PickHistoryItemApp> lines;
  PickHistoryItemApp& line = *lines.Add();
  line.set_pick_history_item_id("L1");
  line.set_pick_state("0900");
  line.set_is_deleted(true);
  line.set_product_qty(2.25);
  const Json detail = InventoryService::ReadPickHistoryItemAppResponseItemsData(lines);
  ASSERT_EQ(detail.size(), 1u);
  std::vector<std::string> keys;
  // Collects the keys in iteration order, so the next check fixes the order of the detail map.
  for (auto it = detail[0].begin(); it != detail[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "itemId", "name", "barcode", "salePrice",
                                            "purchasePrice", "qty", "memo", "type", "isDeleted",
                                            "itemUnit"}));
  EXPECT_EQ(detail[0]["type"], "C");
  EXPECT_EQ(detail[0]["qty"], 2.25);
  EXPECT_EQ(detail[0]["isDeleted"], true);
}

// The exact text of the answers protobuf's printer writes: keys, their order, and real
// numbers kept real (a whole quantity, a non-finite price), texts as sent.
TEST_F(InventoryServiceTest, PrintedRepliesKeepTheirKeysOrderAndKinds) {
  google::protobuf::RepeatedPtrField<api::v1::RevisionItemDetail> lines;
  api::v1::RevisionItemDetail& counted = *lines.Add();
  counted.set_id("L1");
  counted.set_name("Чай <1>");
  counted.set_qty(3.0);
  counted.set_real_qty(2.5);
  // A non-finite price cannot be written as JSON, so the printer writes null for it.
  counted.set_sale_price(std::numeric_limits<double>::infinity());
  // An untouched line shows every key with its empty or zero value in the printed text.
  lines.Add();
  EXPECT_EQ(InventoryService::detailRevisionItemsResponseItemsData(lines).dump(),
            R"([{"id":"L1","itemId":"","name":"Чай <1>","barcode":"",)"
            R"("salePrice":null,"purchasePrice":0.0,"qty":3.0,"realQty":2.5,"memo":""},)"
            R"({"id":"","itemId":"","name":"","barcode":"","salePrice":0.0,)"
            R"("purchasePrice":0.0,"qty":0.0,"realQty":0.0,"memo":""}])");

  google::protobuf::RepeatedPtrField<api::v1::Supplier> suppliers;
  api::v1::Supplier& supplier = *suppliers.Add();
  supplier.set_id("SP1");
  supplier.set_name("Milk \"Farm\"");
  suppliers.Add();
  EXPECT_EQ(InventoryService::listSupplierResponseItemsData(suppliers).dump(),
            R"([{"id":"SP1","name":"Milk \"Farm\""},{"id":"","name":""}])");
  // No suppliers gives an empty list, not null.
  EXPECT_EQ(InventoryService::listSupplierResponseItemsData({}), Json::array());
}

}  // namespace
}  // namespace pelmo::inventory
