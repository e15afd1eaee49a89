/*
 * Tests the bind map that PrintMapData builds for an order, and the path of an order bill through
 * ServiceOrderPrinting to a printed page. The fixture sets receipt-language terms, stores an item
 * "TEA" and a table "T1" named "Window", and clears the terms again on teardown. The check helper
 * builds a one-line order whose date, section and pager each case chooses. The first test runs a
 * table of cases through createBindOrderData and compares keys. The second test stores a bill
 * template with a row sub-template, installs a recording print platform, prints one bill and reads
 * back the pages.
 */
#include "device/serviceprint/PrintMapData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/testing/CatalogWorld.h"
#include "Database/Dao/TableDao.h"
#include "Database/Dao/TemplateItemDao.h"
#include "device/serviceprint/PrintService.h"
#include "device/serviceprint/ServiceOrderPrinting.h"
#include "device/serviceprint/testing/PrintPlatform.h"
#include "pelmo/FacadeTesting.h"

namespace pelmo::serviceprint {
namespace {

using pelmo::testing::onEngine;
using pelmo::testing::PrintPlatform;

class OrderMaps : public ::testing::Test {
 protected:
  OrderMaps() {
    // The numbered terms stand in for BaseBL's receipt language; 1700 and 1344 are the item and
    // quantity headings that PrintService's headings() reads, and 1148, its amount heading, is not
    // set, so that heading is null.
    BaseBL::setReceiptLang({{5452, "Take-out"}, {5097, "Bill"}, {6031, "Cancel"},
                            {1030, "Table"}, {1700, "Item"}, {1344, "Qty"}});
    world_.put(world_.item("TEA", "Tea"));
    entity::Table table;
    table.tableId = "T1";
    table.tableName = "Window";
    world_.db().tableDao().insertOne(table);
  }
  // Receipt terms live in BaseBL, outside the fixture, so they are cleared here or later tests
  // would see these.
  ~OrderMaps() override { BaseBL::clearTermMaps(); }

  // Builds an order with one line for item TEA; with commonDate "20261214" and serial 7 the first
  // case expects CHECK_NUMBER "202612147", and with no date it expects "temp".
  OrderCheck check(std::optional<std::string> commonDate, std::optional<std::string> section,
                   std::optional<std::int64_t> pager) {
    auto header = std::make_shared<entity::OrderHistory>();
    header->commonDate = "20261214";
    header->commonSerialNumber = 7;
    header->tableId = "T1";
    header->businessSectionCode = section;
    header->pagerNumber = pager;
    header->memo = "no onions";
    header->supplyValue = 3000;
    // The header carries a date while the OrderCheck is built, and only then gets the case's date.
    OrderCheck order(header);
    header->commonDate = std::move(commonDate);  // an order not yet stored has none
    order.businessSectionCode = section;
    // Option code "000" is neither "002", which the row builders skip, nor "001", which adds an
    // extra row, so the line prints as one plain row.
    auto line = std::make_shared<OrderCheck::Line>();
    line->itemId = "TEA";
    line->quantity = 2;
    line->supplyAmount = 3000;
    line->orderDiscountAmount = 0;
    line->menuDiscountAmount = 0;
    line->orderOptionCode = "000";
    order.currentOrderItemList.push_back(line);
    return order;
  }

  pelmo::testing::CatalogWorld world_;
};

TEST_F(OrderMaps, OrderKeysFollowSectionNumberAndRefund) {
  struct Case {
    const char* what;
    std::optional<std::string> commonDate;
    std::optional<std::string> section;
    std::optional<std::int64_t> pager;
    bool refund;
    Json expected;  // keys that must hold these values
    std::vector<std::string> absent;
  };
  // Pager 7 is expected as "0007" and 12345 stays "12345"; a refund sheet takes the "Cancel" title
  // and a SUB_TOTAL that starts with "-".
  const Case cases[] = {
      {"a hall bill", "20261214", "BS101", 7, false,
       {{"TABLE_NAME", "Window"}, {"ORDER_MEMO", "no onions"}, {"CHECK_NUMBER", "202612147"},
        {"PAGER_NUMBER", "0007"}, {"RECEIPT_TITLE", "Bill"}, {"IS_COPY", false}},
       {}},
      {"take-out has no table and no memo", std::nullopt, "BS102", 12345, false,
       {{"TABLE_NAME", "Take-out"}, {"CHECK_NUMBER", "temp"}, {"PAGER_NUMBER", "12345"}},
       {"ORDER_MEMO"}},
      {"a cancel sheet", "20261214", "BS101", std::nullopt, true,
       {{"RECEIPT_TITLE", "Cancel"}}, {"PAGER_NUMBER"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrderCheck order = check(c.commonDate, c.section, c.pager);
    // The lambda's return type is deduced as Json, so the map is copied out of the singleton
    // builder before the next case rebuilds it.
    Json map = onEngine([&] {
      PrintMapData& builder = PrintMapData::instance();
      std::vector<entity::OrderHistoryItem> lines;
      for (const auto& line : order.currentOrderItemList) lines.push_back(*line);
      // The test copies the shared line pointers into plain OrderHistoryItem values for this call.
      builder.createBindOrderData(order, lines, c.refund);
      return builder.getMap();
    });
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(map[key], value) << key;
    for (const std::string& key : c.absent) EXPECT_FALSE(map.contains(key)) << key;
    // The payment keys are present and none on an order.
    for (const char* key : {"APPROVAL_NUMBER", "PAY_METHOD_CD", "VAN_MESSAGE", "TOTAL_AMOUNT",
                            "RECEIPT_SUB_TITLE", "MEMO"}) {
      // A missing key and a key holding null are told apart here: each payment key must exist and
      // be null.
      ASSERT_TRUE(map.contains(key)) << key;
      EXPECT_TRUE(map[key].is_null()) << key;
    }
    const std::string subTotal = map["SUB_TOTAL"].get<std::string>();
    // rfind with position 0 tests only for a "-" prefix, so the sign must lead the text on a
    // refund and be absent otherwise.
    EXPECT_EQ(subTotal.rfind('-', 0) == 0, c.refund) << subTotal;
    const std::string discount = map["TOTAL_DISCOUNT"].get<std::string>();
    // The line has zero order and menu discounts, so the total discount must carry no minus sign.
    EXPECT_EQ(discount.find('-'), std::string::npos) << "no discount, no sign: " << discount;
  }
}

// The bill template renders TABLE_NAME and then the ROW sub-template once per entry of
// ORDER_ITEM_LIST; the setting TEMPLATE_ORDER_BILL, which PrintService maps from the "OrderBill"
// group, names it.
TEST_F(OrderMaps, OrdersPrintTheirBillThroughThePrintService) {
  entity::TemplateItem bill;
  bill.templateItemId = "BILL";
  bill.name = "BILL";
  bill.template_ =
      "<@START>\n<@@TABLE_NAME@@>\n<@@CMD_LIST TEMPLATE=ROW DATA_KEY=ORDER_ITEM_LIST@@><@END>";
  // The cut text must parse as a whole number, or PrintService::render throws when printing is not
  // immediate.
  bill.cut = "1";
  bill.stateCode = "00";
  world_.db().templateItemDao().insertOne(bill);
  // The row template is copied from the bill so it keeps the same cut and state code; only its id,
  // name and text differ.
  entity::TemplateItem row = bill;
  row.templateItemId = "ROWID";
  row.name = "ROW";
  row.template_ = "<@@ITEM_PRODUCT_NAME@@> x<@@ITEM_QTY@@>\n";
  world_.db().templateItemDao().insertOne(row);
  world_.setting("TEMPLATE", "TEMPLATE_ORDER_BILL", {{1, "BILL"}});

  auto platform = onEngine([] { return PrintPlatform::install(); });
  OrderCheck hall = check("20261214", "BS101", std::nullopt);
  // Section "BS106" is expected to yield no bill, which the second makeOrderBill call checks.
  OrderCheck noItems = check("20261214", "BS106", std::nullopt);
  onEngine([&] {
    ServiceOrderPrinting printing;
    printing.createBindOrderData(hall, hall.currentOrderItemList, false);
    std::optional<Json> document = printing.makeOrderBill();
    ASSERT_TRUE(document);
    // receiptPrint renders at once but sends in the background, so the page shows up only after
    // the engine has run the queued work.
    printing.receiptPrint(*document, true);
    printing.createBindOrderData(noItems, noItems.currentOrderItemList, false);
    EXPECT_FALSE(printing.makeOrderBill()) << "a section without items prints no bill";
  });
  // Printing passes through two spawned coroutines, the one printInBackground starts and the one
  // printPages starts for the queue, so the engine is drained twice before the pages are read.
  pelmo::testing::drainEngine();
  pelmo::testing::drainEngine();
  std::vector<std::string> pages = onEngine([&] { return platform->printed(); });
  onEngine([] { PrintPlatform::uninstall(); });
  // Only the hall order prints, through the single template BILL, so exactly one page is expected;
  // "Tea x2" comes from the item name and the quantity 2 shown as a whole number.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Window"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Tea x2"), std::string::npos) << pages[0];
}

}  // namespace
}  // namespace pelmo::serviceprint
