/*
 * Drives the order domain end to end through `Pelmo::invoke`, using the database, settings and
 * recording `printing_` that the `OrderWorld` fixture provides. Each test builds a cart with the
 * small helpers, calls one or more commands, and then checks three things: the answer map, the
 * stored rows, and what `printing_` recorded. Many tests loop over a table of cases, so one body
 * covers several settings or request shapes. The cases cover numbering and pagers, re-saves that
 * cancel omitted lines, discount and tax, which documents print, refusals before any write,
 * rollback of a failed write, queries, deletion and the order sync push.
 */
#include "order/Order.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/OrderBL.h"
#include "Database/Dao/CommonIdDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "Database/Dao/OrderHistoryDao.h"
#include "Database/Dao/OrderHistoryDiscountDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "EngineDomains.h"
#include "order/testing/OrderWorld.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"

namespace pelmo::order {
namespace {

using testing::answerOf;
using testing::onEngine;
using testing::OrderSyncPeer;
using testing::ScopedDomain;

// The `slot` member puts a fresh `Order` under the "order" name for each test. The static helpers
// build the JSON the app sends.
class OrderCommandsTest : public testing::OrderWorld {
 protected:
  ScopedDomain slot{"order", std::make_shared<Order>()};

  // Returns the whole reply envelope: tests read its code and message with
  // `Pelmo::resCode`/`resMessage` and its content with `Pelmo::result`.
  static Json call(const std::string& name, const Json& params = nullptr) {
    return answerOf([&] { return Pelmo::invoke(name, params); });
  }
  // Options are nested cart lines. An empty list leaves the `option` key out, so a plain line is
  // `{"itemId":"TI","qty":1}`. `qty` is Json so tests can also send quantities as text.
  static Json cartLine(const std::string& itemId, Json qty, Json options = Json::array()) {
    Json line = {{"itemId", itemId}, {"qty", std::move(qty)}};
    if (!options.empty()) line["option"] = std::move(options);
    return line;
  }
  // A cart with no `tableId`. The save answers such a cart with table "9000" and no table row
  // behind it.
  static Json kiosk(Json items) { return Json{{"items", std::move(items)}}; }
  // The cart the app sends back for a stored order: its lines with their ids.
  static Json resend(const Json& order, std::size_t keep) {
    Json items = Json::array();
    // `keep` lets a test omit trailing lines: keeping 1 of TI, TA resends only TI, so the save
    // turns TA into a cancelled line. The bound on the item count means an oversized `keep`
    // resends every line.
    for (std::size_t i = 0; i < keep && i < order["items"].size(); ++i) {
      const Json& item = order["items"][i];
      items.push_back({{"id", item["id"]}, {"itemId", item["itemId"]}, {"qty", item["qty"]}});
    }
    return Json{{"orderId", order["orderId"]}, {"items", items}};
  }
  // Empty once the order has been deleted, which the deletion checks rely on.
  std::optional<entity::OrderHistory> header(const Json& order) {
    return db_->orderHistoryDao().findById(order["orderId"].get<std::string>());
  }
};

// The option TF becomes its own line right after its parent. Lines are numbered from 1 in cart
// order, and the option's upper serial points at TI's serial 1.
TEST_F(OrderCommandsTest, AKioskCartBecomesASelfServiceOrderAnsweredAsTheOrderMap) {
  Json answer = call("order.saveOrder",
                     kiosk({cartLine("TI", 2, Json::array({cartLine("TF", 2)})),
                            cartLine("TA", 1)}));
  ASSERT_EQ(Pelmo::resCode(answer), 200) << answer.dump();
  EXPECT_EQ(Pelmo::resMessage(answer), "success");
  const Json order = Pelmo::result(answer);

  // Pins both the set of keys and their order as the app receives them.
  std::vector<std::string> keys;
  for (const auto& [key, value] : order.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"orderId", "orderSno", "tableId", "items", "discount",
                                            "markup", "payable", "totalDue", "totalReceived",
                                            "taxExemptReceived", "balance"}));
  EXPECT_EQ(order["tableId"], "9000");
  // The id joins the fixture's day and the order number; for example, number 3 gives kDay + "_3".
  EXPECT_EQ(order["orderId"], std::string(kDay) + "_" + order["orderSno"].dump());
  EXPECT_EQ(order["payable"], true);
  EXPECT_GT(order["totalDue"].get<double>(), 0);
  // Nothing is paid yet, so the balance equals the whole total due.
  EXPECT_EQ(order["balance"], order["totalDue"]);
  EXPECT_EQ(order["discount"], 0.0);
  EXPECT_EQ(order["markup"], 0.0);

  const Json& items = order["items"];
  ASSERT_EQ(items.size(), 3u);
  std::vector<std::string> itemKeys;
  for (const auto& [key, value] : items[0].items()) itemKeys.push_back(key);
  EXPECT_EQ(itemKeys, (std::vector<std::string>{
                          "id", "itemSerialNumber", "upperItemSerialNumber", "itemId", "name",
                          "qty", "taxExempt", "price", "discount", "orderDiscount", "isStorno",
                          "isDiscountStorno", "isMenuPayment", "imageUri", "linkCode",
                          "taxApplied", "mark"}));
  struct Expected {
    const char* itemId;
    std::int64_t serial;
    std::int64_t upper;
    double qty;
    double price;
    double taxExempt;
  };
  // TF, the option, carries its whole 5000 price as tax-exempt; TI and TA have no exempt part.
  const std::vector<Expected> expected = {{"TI", 1, 0, 2, 11000, 0},
                                          {"TF", 2, 1, 2, 5000, 5000},
                                          {"TA", 3, 0, 1, 10000, 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]["itemId"], expected[i].itemId);
    EXPECT_EQ(items[i]["itemSerialNumber"], expected[i].serial);
    EXPECT_EQ(items[i]["upperItemSerialNumber"], expected[i].upper);
    EXPECT_EQ(items[i]["qty"], expected[i].qty);
    EXPECT_EQ(items[i]["price"], expected[i].price);
    EXPECT_EQ(items[i]["taxExempt"], expected[i].taxExempt);
    EXPECT_EQ(items[i]["isStorno"], false);
    EXPECT_EQ(items[i]["mark"], "");
  }
  auto stored = header(order);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->businessSectionCode, "BS102");
  EXPECT_EQ(stored->operationTypeCode, "0");
  EXPECT_EQ(stored->pagerNumber, std::nullopt);
  EXPECT_FALSE(tableState("9000")) << "no table row, no table state";

  // The next order takes the next number.
  Json next = Pelmo::result(call("order.saveOrder", kiosk({cartLine("TA", 1)})));
  EXPECT_EQ(next["orderSno"].get<std::int64_t>(), order["orderSno"].get<std::int64_t>() + 1);
}

// In each case, `pagers(current, start, end)` stores the pager range and `brand` sets the brand
// flag. `pager` is the number expected on the header and `stored` the setting value after the
// save. Without the flag the current 7 is advanced first, so the order gets 8. With the flag the
// order takes the current number, clamped into the range: "0" gives the start 1, 7 below a 100–200
// range gives 100, and 7 above a 1–5 range gives 1.
TEST_F(OrderCommandsTest, NewOrdersTakeThePagerNumber) {
  struct Case {
    const char* name;
    bool pagers;
    bool brand;
    std::optional<std::int64_t> pager;
    const char* stored;
    const char* current = "7";
    const char* start = "1";
    const char* end = "9999";
  };
  const std::vector<Case> cases = {
      {"advanced first", true, false, 8, "8"},
      {"brand takes the current", true, true, 7, "7"},
      {"no pagers", false, false, std::nullopt, ""},
      // The kiosk brand never hands out a number outside the range.
      {"brand on a new store", true, true, 1, "1", "0"},
      {"brand below a moved range", true, true, 100, "100", "7", "100", "200"},
      {"brand above a shrunk range", true, true, 1, "1", "7", "1", "5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the rows a previous case's setup wrote, so a case without pagers has none.
    db_->database().exec("DELETE FROM BA1_STR_TRM_BAS_DAT_ITM");
    if (c.pagers) pagers(c.current, c.start, c.end);
    // The flag is process-wide, so every case sets it explicitly.
    BuildConfig::IS_ZUVRA = c.brand;
    Json order = Pelmo::result(call("order.saveOrder", kiosk({cartLine("TI", 1)})));
    EXPECT_EQ(header(order)->pagerNumber, c.pager);
    // The setting either advances to the handed-out number or stays empty when no pager row
    // exists.
    EXPECT_EQ(settingValue("SELF", "SELF_ORDER_INTRO", 5), c.stored);
  }
}

// A stored table T1, unlike the kiosk's table, gives the header section BS101 and opens the
// table's state with process state 1.
TEST_F(OrderCommandsTest, OrdersOnAStoredTableOpenItsTableState) {
  table("T1");
  Json order = Pelmo::result(
      call("order.saveOrder", Json{{"tableId", "T1"}, {"items", {cartLine("TI", 1)}}}));
  EXPECT_EQ(header(order)->businessSectionCode, "BS101");
  auto state = tableState("T1");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->tableProcessStateCode, 1);
}

// Discount and markup fold into one net row: discount minus markup. It is stored positive for a
// net discount and negative for a net markup; for example, 500 and 200 answer discount 300 with
// markup 0. A net of zero stores no row.
TEST_F(OrderCommandsTest, SavingAgainKeepsOmittedLinesAsCancelledAndFoldsDiscountAndMarkup) {
  struct Case {
    double discount;
    double markup;
    double answeredDiscount;
    double answeredMarkup;
    std::optional<double> row;
  };
  const std::vector<Case> cases = {{500, 0, 500, 0, 500.0},
                                   {0, 300, 0, 300, -300.0},
                                   {0, 0, 0, 0, std::nullopt},
                                   {500, 200, 300, 0, 300.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.discount) + "/" + ::testing::PrintToString(c.markup));
    Json order = Pelmo::result(
        call("order.saveOrder", kiosk({cartLine("TI", 1), cartLine("TA", 2)})));
    // Only TI is resent, so the stored TA must come back as a cancelled line rather than vanish.
    Json again = resend(order, 1);
    again["discount"] = c.discount;
    again["markup"] = c.markup;
    Json answer = call("order.saveOrder", again);
    ASSERT_EQ(Pelmo::resCode(answer), 200) << answer.dump();
    Json saved = Pelmo::result(answer);
    EXPECT_EQ(saved["orderId"], order["orderId"]);
    ASSERT_EQ(saved["items"].size(), 2u);
    EXPECT_EQ(saved["items"][0]["isStorno"], false);
    EXPECT_EQ(saved["items"][1]["isStorno"], true);
    EXPECT_EQ(saved["discount"], c.answeredDiscount);
    EXPECT_EQ(saved["markup"], c.answeredMarkup);
    auto row = db_->orderHistoryDiscountDao().findById(order["orderId"].get<std::string>());
    ASSERT_EQ(row.has_value(), c.row.has_value());
    if (row) {
      EXPECT_EQ(row->discountAmount, c.row);
    }
    // For 500/200 this gives 11000 − 500 + 200 = 10700, the same as the net 300 discount.
    EXPECT_EQ(saved["totalDue"].get<double>(),
              11000 - c.discount + c.markup);  // the cancelled line no longer counts
  }
}

// Each case saves a one-line cart and compares one key of the answered line. TI keeps its 11000
// sell price even when the cart sends 0. OP has price type "O", so its price is the 1200 the cart
// sends. A discount storno without a discount answers false, and the text "null" as a mark answers
// empty.
TEST_F(OrderCommandsTest, CartLinesCarryTheirCodesDiscountsMarksAndPrices) {
  entity::Item open = item("OP", "2", 0);
  open.priceTypeCode = "O";
  db_->itemDao().insertOne(open);
  struct Case {
    const char* name;
    Json line;
    const char* key;
    Json expected;
  };
  const std::vector<Case> cases = {
      {"storno", {{"itemId", "TI"}, {"qty", 1}, {"isStorno", true}}, "isStorno", true},
      {"line discount", {{"itemId", "TI"}, {"qty", 1}, {"discount", 500}}, "discount", 500.0},
      {"discount storno",
       {{"itemId", "TI"}, {"qty", 1}, {"discount", 500}, {"isDiscountStorno", true}},
       "isDiscountStorno", true},
      {"storno without discount keeps the line",
       {{"itemId", "TI"}, {"qty", 1}, {"isDiscountStorno", true}}, "isDiscountStorno", false},
      {"mark", {{"itemId", "TI"}, {"qty", 1}, {"mark", "QR-1"}}, "mark", "QR-1"},
      {"mark null text", {{"itemId", "TI"}, {"qty", 1}, {"mark", "null"}}, "mark", ""},
      {"menu payment", {{"itemId", "TI"}, {"qty", 1}, {"menuPaymentYn", 1}}, "menuPaymentSno", 0},
      {"sell price kept", {{"itemId", "TI"}, {"qty", 1}, {"price", 0}}, "price", 11000.0},
      {"open price", {{"itemId", "OP"}, {"qty", 1}, {"price", 1200}}, "price", 1200.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json answer = call("order.saveOrder", Json{{"items", {c.line}}});
    ASSERT_EQ(Pelmo::resCode(answer), 200) << answer.dump();
    const Json order = Pelmo::result(answer);
    ASSERT_EQ(order["items"].size(), 1u);
    EXPECT_EQ(order["items"][0][c.key], c.expected) << order["items"][0].dump();
  }
  // The open-price line is priced as asked.
  Json open1200 = call("order.calculateTotal",
                       Json{{"items", {{{"itemId", "OP"}, {"qty", 2}, {"price", 1200}}}}});
  EXPECT_EQ(Pelmo::result(open1200)["totalDue"], 2400.0);
}

// For item flag "1" and "2" alike, the total is 1200 + 5000 + 11000 = 17200 with 1000 tax from TI
// alone. The open-price line answers tax flag "0" and 1200 tax-exempt.
TEST_F(OrderCommandsTest, OpenPriceLinesAreTaxFreeAtThePriceEnteredWhateverTheItemsFlag) {
  // Stored as tax added and as tax included: neither may change what the customer pays.
  for (const char* flag : {"1", "2"}) {
    SCOPED_TRACE(flag);
    const std::string id = std::string("OP") + flag;
    entity::Item open = item(id, flag, 0);
    open.priceTypeCode = "O";
    db_->itemDao().insertOne(open);
    const Json cart = Json{{"items", {{{"itemId", id}, {"qty", 1}, {"price", 1200}},
                                      cartLine("TF", 1),
                                      cartLine("TI", 1)}}};

    const Json totals = Pelmo::result(call("order.calculateTotal", cart));
    EXPECT_EQ(totals["totalDue"], 1200.0 + 5000 + 11000);
    EXPECT_EQ(totals["totalTax"], 1000.0) << "only the tax included in TI";

    const Json order = Pelmo::result(call("order.saveOrder", cart));
    EXPECT_EQ(order["totalDue"], 1200.0 + 5000 + 11000);
    EXPECT_EQ(order["items"][0]["taxApplied"], "0");
    EXPECT_EQ(order["items"][0]["taxExempt"], 1200.0);
    auto stored = header(order);
    ASSERT_TRUE(stored);
    auto lines = db_->orderHistoryItemDao().findAllByOrder(*stored->commonDate,
                                                            *stored->commonSerialNumber);
    // Three stored lines. Only the open-price line is checked: it has no tax, and its whole 1200
    // is both supply value and supply amount.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) {
      if (line.itemId != id) continue;
      EXPECT_EQ(line.taxAmount0, 0.0);
      EXPECT_EQ(line.supplyValue, 1200.0);
      EXPECT_EQ(line.supplyAmount, 1200.0);
    }

    // Loaded again, as the payment loads it.
    std::optional<OrderCheck> loaded =
        OrderBL::instance().getOrderByOrderHId(order["orderId"].get<std::string>());
    // Recalculating the reloaded check must give the same totals and the same tax-free first line
    // as the save did.
    ASSERT_TRUE(loaded);
    loaded->recalcOrder();
    EXPECT_EQ(loaded->getTotalDue(), 1200.0 + 5000 + 11000);
    EXPECT_EQ(loaded->getTotalTax(), 1000.0);
    EXPECT_EQ(loaded->currentOrderItemList[0]->applyTax0Yn, "0");
    EXPECT_EQ(loaded->currentOrderItemList[0]->taxAmount0, 0.0);
  }
}

// The memo saved with the order is replaced by the memo of a later save of the same order.
TEST_F(OrderCommandsTest, MemosAreStoredWithTheSaveThatBringsThem) {
  Json order = Pelmo::result(
      call("order.saveOrder", Json{{"items", {cartLine("TI", 1)}}, {"memo", "window seat"}}));
  EXPECT_EQ(header(order)->memo, "window seat");
  Json again = resend(order, 1);
  again["memo"] = "no ice";
  call("order.saveOrder", again);
  EXPECT_EQ(header(order)->memo, "no ice");

  // An id that names no order starts a new one.
  Json unknown = Pelmo::result(
      call("order.saveOrder", Json{{"orderId", "20260305_1"}, {"items", {cartLine("TA", 1)}}}));
  EXPECT_NE(unknown["orderId"], "20260305_1");
  EXPECT_NE(unknown["orderId"], order["orderId"]);
}

// `serverRegion` is set per pass. KZ and DEV_KZ answer tax mark "2" on TF; an empty region answers
// "0".
TEST_F(OrderCommandsTest, KazakhstanStoresAnswerTheirTaxMark) {
  for (auto [region, expected] : {std::pair<const char*, const char*>{"KZ", "2"},
                                  {"DEV_KZ", "2"},
                                  {"", "0"}}) {
    serverRegion = region;
    Json order = Pelmo::result(call("order.saveOrder", kiosk({cartLine("TF", 1)})));
    EXPECT_EQ(order["items"][0]["taxApplied"], expected) << region;
  }
}

// A total that differs from the computed 5000 answers 500 with both figures in the message. The
// header row remains and nothing prints, so the comparison fails after the order is written and
// before any printing.
TEST_F(OrderCommandsTest, AWrongTotalIsRefusedButTheOrderStaysStored) {
  Json refused = call("order.saveOrder", Json{{"items", {cartLine("TF", 1)}}, {"totalDue", 12000}});
  EXPECT_EQ(Pelmo::resCode(refused), 500);
  EXPECT_EQ(Pelmo::resMessage(refused), "totalDue should be [5000.0}] but is [12000.0]");
  EXPECT_EQ(count("OD1_ODR_HIS"), 1u);
  EXPECT_TRUE(printing_.printed.empty());

  // A matching number, the same number as text, 0, and text that is not a number all answer 200.
  // Only a readable nonzero total that differs is refused.
  for (Json total : {Json(5000), Json("5000"), Json(0), Json("not a number")}) {
    Json answer = call("order.saveOrder", Json{{"items", {cartLine("TF", 1)}}, {"totalDue", total}});
    EXPECT_EQ(Pelmo::resCode(answer), 200) << total.dump();
  }
}

// Two saves on table 9999: the second removes the unpaid first order, which returns its number.
// Both therefore answer the same orderSno and one number row remains. The remaining order holds
// only TA, has section BS106, prints nothing, never reaches `nextPrint`, and is not queued for
// upload.
TEST_F(OrderCommandsTest, ANewCardTerminalOrderReplacesTheOlderOnesAndIsNeverPrinted) {
  Json first = Pelmo::result(
      call("order.saveOrder", Json{{"tableId", "9999"}, {"items", {cartLine("TI", 1)}}}));
  Json second = Pelmo::result(
      call("order.saveOrder", Json{{"tableId", "9999"}, {"items", {cartLine("TA", 2)}}}));
  // The unpaid replaced order gave its number back, and the new order took it again.
  EXPECT_EQ(second["orderSno"], first["orderSno"]);
  EXPECT_EQ(count("BA1_COM_ID"), 1u);
  ASSERT_EQ(second["items"].size(), 1u);
  EXPECT_EQ(second["items"][0]["itemId"], "TA");
  EXPECT_EQ(header(second)->businessSectionCode, "BS106");
  Json listed = Pelmo::result(call("order.listOrders", Json{{"tableId", "9999"}}));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["totalQty"], 2.0);
  EXPECT_TRUE(printing_.printed.empty());
  EXPECT_EQ(printing_.nextPrints, 0);
  EXPECT_TRUE(OrderBL::instance().getOrderHistoriesToUpload().empty());
}

// `printSettings(bill, _, kitchen, point)`: bill "1" adds OrderBill on the receipt printer and
// kitchen "1" adds OrderKitchen on the kitchen printer. Point "1" prints neither and skips
// `nextPrint`. Each printed document holds the single TI line.
TEST_F(OrderCommandsTest, SavesHandTheChangesToPrintingAsTheSettingsSay) {
  using Printed = std::vector<std::pair<std::string, std::string>>;  // document, printer
  struct Case {
    const char* name;
    const char* bill;
    const char* kitchen;
    const char* point;
    Printed printed;
    int nextPrints;
  };
  const std::vector<Case> cases = {
      {"bill and ticket", "1", "1", "0", {{"OrderBill", "receipt"}, {"OrderKitchen", "kitchen"}}, 1},
      {"ticket only", "0", "1", "0", {{"OrderKitchen", "kitchen"}}, 1},
      {"printing point", "1", "1", "1", {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db_->database().exec("DELETE FROM BA1_STR_TRM_BAS_DAT_ITM");
    printSettings(c.bill, "0", c.kitchen, c.point);
    printing_.printed.clear();
    printing_.nextPrints = 0;
    Json order = Pelmo::result(call("order.saveOrder", kiosk({cartLine("TI", 1)})));
    Printed printed;
    for (const auto& entry : printing_.printed) {
      printed.emplace_back(entry.document, entry.printer);
      EXPECT_EQ(entry.lines, (std::vector<std::pair<std::string, double>>{{"TI", 1}}));
      // A bill from a save prints at once rather than queued.
      if (entry.printer == "receipt") EXPECT_EQ(entry.immediate, true);
    }
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(printing_.nextPrints, c.nextPrints);
  }
}

// Only changed lines print. Resending TI and adding TA prints a bill and a ticket holding TA × 2
// alone, and resending both stored lines unchanged prints nothing.
TEST_F(OrderCommandsTest, ASecondSaveWithOneMoreLinePrintsThatLineAlone) {
  Json order = Pelmo::result(call("order.saveOrder", kiosk({cartLine("TI", 1)})));
  ASSERT_EQ(printing_.printed.size(), 2u);
  printing_.printed.clear();
  Json again = resend(order, 1);
  again["items"].push_back(cartLine("TA", 2));
  ASSERT_EQ(Pelmo::resCode(call("order.saveOrder", again)), 200);
  ASSERT_EQ(printing_.printed.size(), 2u);
  for (const auto& entry : printing_.printed)
    EXPECT_EQ(entry.lines, (std::vector<std::pair<std::string, double>>{{"TA", 2}}))
        << entry.document;

  // Nothing changed: nothing printed.
  printing_.printed.clear();
  // Resending from the stored order gives both lines their ids, so the save sees them as
  // unchanged.
  Json stored = Pelmo::result(call("order.getOrder", Json{{"orderId", order["orderId"]}}));
  ASSERT_EQ(Pelmo::resCode(call("order.saveOrder", resend(stored, 2))), 200);
  EXPECT_TRUE(printing_.printed.empty());
}

// With only the kitchen ticket on, DR prints when its kitchen flag is unset or true and is skipped
// when the flag is false. Each pass inserts DR with that pass's flag.
TEST_F(OrderCommandsTest, AKitchenSourceSkipsOrdersWithoutKitchenItemsOnlyWhenFlaggedOff) {
  printSettings("0", "1", "1", "0");  // all lines, kitchen ticket only
  for (auto [flag, printed] : {std::pair<std::optional<bool>, bool>{std::nullopt, true},
                               {true, true},
                               {false, false}}) {
    SCOPED_TRACE(flag ? (*flag ? "on" : "off") : "none");
    entity::Item drink = item("DR", "2", 3000);
    drink.kitchenPrinterOutputYn = flag;
    db_->itemDao().insertOne(drink);
    printing_.printed.clear();
    ASSERT_EQ(Pelmo::resCode(call("order.saveOrder", kiosk({cartLine("DR", 1)}))), 200);
    EXPECT_EQ(printing_.printed.size(), printed ? 1u : 0u);
  }
}

// The print service throws on every call. The save still answers 200 with the order stored, and
// the message is logged under submitOrder.
TEST_F(OrderCommandsTest, APrintFailureNeverFailsTheSave) {
  printing_.failure = "printer on fire";
  testing::LogCapture log;
  Json answer = call("order.saveOrder", kiosk({cartLine("TI", 1)}));
  EXPECT_EQ(Pelmo::resCode(answer), 200);
  EXPECT_EQ(count("OD1_ODR_HIS"), 1u);
  bool reported = false;
  for (const std::string& line : log.lines())
    reported = reported || line.find("submitOrder: printer on fire") != std::string::npos;
  EXPECT_TRUE(reported);
}

// Every malformed request answers 400 with a message from both saveOrder and calculateTotal. The
// order and number tables stay empty and the pager setting stays "7", which shows that nothing was
// written.
TEST_F(OrderCommandsTest, BadRequestsAreRefusedBeforeAnythingIsStored) {
  pagers("7");
  struct Case {
    const char* name;
    Json params;
    std::int64_t code;
  };
  const std::vector<Case> cases = {
      {"params not a map", Json::array({1, 2}), 400},
      {"items not a list", Json{{"items", "TI"}}, 400},
      {"a line not a map", Json{{"items", {"TI"}}}, 400},
      {"an item id not a text", Json{{"items", {{{"itemId", 5}, {"qty", 1}}}}}, 400},
      {"discount not a number", Json{{"items", {cartLine("TI", 1)}}, {"discount", true}}, 400},
      {"table id not a text", Json{{"items", {cartLine("TI", 1)}}, {"tableId", 9000}}, 400},
      {"total not a number", Json{{"items", {cartLine("TI", 1)}}, {"totalDue", Json::array()}}, 400},
      {"unknown operation type", Json{{"items", {cartLine("TI", 1)}}, {"operationType", "7"}}, 400}};
  for (const Case& c : cases) {
    for (const char* command : {"order.saveOrder", "order.calculateTotal"}) {
      SCOPED_TRACE(std::string(c.name) + " " + command);
      Json answer = call(command, c.params);
      EXPECT_EQ(Pelmo::resCode(answer), c.code) << answer.dump();
      EXPECT_FALSE(Pelmo::resMessage(answer).empty());
    }
  }
  EXPECT_EQ(count("OD1_ODR_HIS"), 0u);
  EXPECT_EQ(count("BA1_COM_ID"), 0u);
  EXPECT_EQ(settingValue("SELF", "SELF_ORDER_INTRO", 5), "7");
}

// The unknown id, quotes and SQL text included, is skipped with a warning that quotes it whole,
// and the order table keeps its one row. The quantity "2" reads as 2 and "many" as 0.
TEST_F(OrderCommandsTest, UnknownItemsAreSkippedAndNumbersAreReadFromTexts) {
  testing::LogCapture log;
  const std::string hostile = "x'); DROP TABLE OD1_ODR_HIS; --\"";
  Json answer = call("order.saveOrder",
                     kiosk({cartLine(hostile, 1), cartLine("TI", "2"), cartLine("TA", "many")}));
  ASSERT_EQ(Pelmo::resCode(answer), 200) << answer.dump();
  const Json items = Pelmo::result(answer)["items"];
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["itemId"], "TI");
  EXPECT_EQ(items[0]["qty"], 2.0);
  EXPECT_EQ(items[1]["qty"], 0.0);
  bool warned = false;
  for (const std::string& line : log.lines())
    warned = warned || line.find("item for cart item (null) not found: " + hostile) !=
                           std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_EQ(count("OD1_ODR_HIS"), 1u);
}

// The trigger aborts every line insert. The save answers 500 carrying the database message, and
// the number, header and line tables are empty while the pager setting is still "7": the whole
// command rolled back, and nothing printed.
TEST_F(OrderCommandsTest, AFailedWriteRollsBackTheWholeCommand) {
  pagers("7");
  db_->database().exec(
      "CREATE TRIGGER broken BEFORE INSERT ON OD1_ODR_HIS_ITM BEGIN "
      "SELECT RAISE(ABORT, 'disk full'); END");
  Json answer = call("order.saveOrder", kiosk({cartLine("TI", 1)}));
  EXPECT_EQ(Pelmo::resCode(answer), 500);
  EXPECT_NE(Pelmo::resMessage(answer).find("disk full"), std::string::npos);
  for (const char* table : {"BA1_COM_ID", "OD1_ODR_HIS", "OD1_ODR_HIS_ITM"})
    EXPECT_EQ(count(table), 0u) << table;
  EXPECT_EQ(settingValue("SELF", "SELF_ORDER_INTRO", 5), "7");
  EXPECT_TRUE(printing_.printed.empty());
}

// The setup inserts item CAT in group G-CAT of type "C". An amount-only request then totals 15000
// with no discount. Of that amount, 15000 − 4000 exempt = 11000 carries 1000 of tax, the same as
// TI.
TEST_F(OrderCommandsTest, FreeAmountOrdersAndTotals) {
  entity::ItemGroup group;
  group.itemGroupId = "G-CAT";
  group.operationTypeCode = "0";
  group.itemGroupTypeCode = "C";
  db_->itemGroupDao().insertOne(group);
  entity::Item cat = item("CAT", "1", 0, "C");
  cat.itemGroupId = "G-CAT";
  cat.stateCode = "00";
  db_->itemDao().insertOne(cat);

  Json answer = call("order.calculateTotal", Json{{"amount", "15000"}, {"taxExempt", 4000}});
  ASSERT_EQ(Pelmo::resCode(answer), 200) << answer.dump();
  const Json totals = Pelmo::result(answer);
  EXPECT_EQ(totals["totalDue"], 15000.0);
  EXPECT_EQ(totals["totalTax"], 1000.0);
  EXPECT_EQ(totals["totalDiscount"], 0.0);
  EXPECT_TRUE(printing_.printed.empty()) << "totals print nothing";
  // calculateTotal still leaves one order stored on table 9000, with section BS101.
  auto orders = OrderBL::instance().getOrderHistoryByTableId("9000");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].businessSectionCode, "BS101");
}

// Three saves produce two orders, the first now with TA cancelled. The refusal table pins exact
// codes and messages. An id with quotes and SQL text answers 404, and payOrder answers 501.
TEST_F(OrderCommandsTest, QueriesDeletionAndRefusals) {
  Json order = Pelmo::result(call("order.saveOrder", kiosk({cartLine("TI", 1), cartLine("TA", 1)})));
  Json second = Pelmo::result(call("order.saveOrder", kiosk({cartLine("TF", 3)})));
  call("order.saveOrder", resend(order, 1));  // TA now cancelled

  struct Case {
    const char* command;
    Json params;
    std::int64_t code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"order.getOrder", Json::object(), 400, "no order id"},
      {"order.getOrder", Json{{"orderId", ""}}, 400, "no order id"},
      {"order.getOrder", Json{{"orderId", "20260305_1' OR '1'='1"}}, 404, "No order found"},
      {"order.deleteOrder", Json::object(), 400, "No order id"},
      {"order.payOrder", Json::object(), 501, "Not implemented"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Json answer = call(c.command, c.params);
    EXPECT_EQ(Pelmo::resCode(answer), c.code);
    EXPECT_EQ(Pelmo::resMessage(answer), c.message);
  }

  Json got = call("order.getOrder", Json{{"orderId", order["orderId"]}});
  ASSERT_EQ(Pelmo::resCode(got), 200);
  EXPECT_EQ(Pelmo::result(got)["items"].size(), 2u);

  // Listing with no table returns both orders in save order. totalQty and totalAmount leave out
  // the cancelled TA, giving 1 and 11000 for the first order.
  Json listed = Pelmo::result(call("order.listOrders"));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["orderId"], order["orderId"]);
  EXPECT_EQ(listed[0]["totalQty"], 1.0) << "cancelled lines do not count";
  EXPECT_EQ(listed[0]["totalAmount"], 11000.0);
  EXPECT_EQ(listed[0]["lastRevisionDatetime"], "20260305102030");
  EXPECT_EQ(listed[1]["totalQty"], 3.0);
  std::vector<std::string> keys;
  for (const auto& [key, value] : listed[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"orderId", "orderSno", "tableId", "totalQty",
                                            "totalAmount", "lastRevisionDatetime"}));

  // Deleting prints the cancel of the stored lines first.
  printing_.printed.clear();
  // The answer's content is an empty map. The first print is the cancel holding TF with quantity
  // −3, the negated line, and the header is gone afterwards.
  Json deleted = call("order.deleteOrder", Json{{"orderId", second["orderId"]}});
  EXPECT_EQ(deleted.dump(), R"({"common":{"resCode":200,"resMessage":"success"},"content":{}})");
  ASSERT_EQ(printing_.printed.size(), 2u);
  EXPECT_TRUE(printing_.printed[0].cancel);
  EXPECT_EQ(printing_.printed[0].lines, (std::vector<std::pair<std::string, double>>{{"TF", -3}}));
  EXPECT_FALSE(header(second));

  // A failed cancel print fails the deletion before anything is removed.
  printing_.failure = "paper out";
  // The cancel prints before anything is removed, so the print's message becomes the answer and
  // the header remains.
  Json failed = call("order.deleteOrder", Json{{"orderId", order["orderId"]}});
  EXPECT_EQ(Pelmo::resCode(failed), 500);
  EXPECT_EQ(Pelmo::resMessage(failed), "paper out");
  EXPECT_TRUE(header(order));

  // Deleting an order that is not there succeeds without printing.
  printing_.failure.reset();
  printing_.printed.clear();
  // An id naming no order removes nothing and prints nothing, yet answers 200.
  EXPECT_EQ(Pelmo::resCode(call("order.deleteOrder", Json{{"orderId", "20260305_9"}})), 200);
  EXPECT_TRUE(printing_.printed.empty());
}

// With sync on and the peer unreachable, each command tries one push and still answers 200. The
// saved order, and later its deletion, stay queued for upload.
TEST_F(OrderCommandsTest, AFailedOrderSyncPushLeavesTheSaveSuccessfulAndTheOrderMarked) {
  OrderSyncPeer peer;
  orderSync(true);
  peer.unreachable = true;
  Json answer = call("order.saveOrder", kiosk({cartLine("TI", 1)}));
  EXPECT_EQ(Pelmo::resCode(answer), 200);
  EXPECT_EQ(peer.orderPushes, 1);
  EXPECT_EQ(OrderBL::instance().getOrderHistoriesToUpload().size(), 1u);

  Json deleted = call("order.deleteOrder", Json{{"orderId", Pelmo::result(answer)["orderId"]}});
  EXPECT_EQ(Pelmo::resCode(deleted), 200);
  EXPECT_EQ(peer.deletionPushes, 1);
  EXPECT_EQ(OrderBL::instance().getOrderHistoryDeletionsToUpload().size(), 1u);
}

// With the database slot emptied, both a write and a query answer 500.
TEST_F(OrderCommandsTest, WithoutADatabaseCommandsAnswer500) {
  posDatabaseSlot.set(nullptr);
  for (const char* command : {"order.saveOrder", "order.listOrders"}) {
    Json answer = call(command, kiosk({cartLine("TI", 1)}));
    EXPECT_EQ(Pelmo::resCode(answer), 500) << command;
  }
}

// Registering the engine's domains on the engine thread makes "order" findable in the registry.
TEST(OrderDomainTest, TheEngineProgramsServeTheOrderDomain) {
  onEngine([] { installEngineDomains(); });
  EXPECT_NE(onEngine([] { return DomainRegistry::find("order"); }), nullptr);
}

}  // namespace
}  // namespace pelmo::order
