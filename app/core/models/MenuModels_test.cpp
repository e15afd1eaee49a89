// The menu, basket and answer models: strict reading, the basket line's arithmetic and its
// cart-line map, copies, dates and the payment-method lookup.
#include "models/MenuModels.h"

#include <gtest/gtest.h>

namespace kiosk {
namespace {

// The smallest map Item::fromJson accepts: only the four required keys, with price given as an
// integer.
pelmo::Json itemMap() {
  return {{"itemId", "latte"}, {"groupId", "G1"}, {"name", "Latte"}, {"price", 5000}};
}

// A complete option map, because ItemOptionMd also requires taxApplied, hasItemOptions,
// optionGroupId and optionEntityId.
pelmo::Json optionMap(const char* id, double price) {
  return {{"itemId", id},
          {"groupId", "OPT"},
          {"name", id},
          {"price", price},
          {"taxApplied", "1"},
          {"hasItemOptions", false},
          {"optionGroupId", "size"},
          {"optionEntityId", std::string("e-") + id}};
}

// True when the model reads the map, false when it throws ModelError; any other exception escapes
// and fails the test.
template <class Model>
bool reads(const pelmo::Json& map) {
  try {
    Model::fromJson(map);
    return true;
  } catch (const ModelError&) {
    return false;
  }
}

// Takes the map by value, so each case edits its own copy of the base map.
pelmo::Json without(pelmo::Json map, const char* key) {
  map.erase(key);
  return map;
}
pelmo::Json with(pelmo::Json map, const char* key, pelmo::Json value) {
  map[key] = std::move(value);
  return map;
}

TEST(MenuModelsTest, RequiredKeysFailAndOptionalOnesDefault) {
  const pelmo::Json entry = {{"menuId", "m1"}, {"menuGroupId", "G1"}, {"item", itemMap()}};
  const pelmo::Json group = {{"optionGroupId", "size"},
                             {"optionGroupName", "Size"},
                             {"requiredYn", true},
                             {"selectionCount", 1}};
  struct Case {
    const char* name;
    bool (*read)(const pelmo::Json&);
    pelmo::Json map;
    bool ok;
  };
  // Each case changes one key of a valid base map, so a failure points at that key alone; "sno"
  // 2.5 fails because a real is no integer.
  const std::vector<Case> cases = {
      {"item minimal", reads<Item>, itemMap(), true},
      {"item price as text", reads<Item>, with(itemMap(), "price", "5000"), false},
      {"item without name", reads<Item>, without(itemMap(), "name"), false},
      {"item soldOut as text", reads<Item>, with(itemMap(), "soldOut", "1"), false},
      {"entry minimal", reads<ItemMd>, entry, true},
      {"entry without item", reads<ItemMd>, without(entry, "item"), false},
      {"entry with a bad option", reads<ItemMd>,
       with(entry, "options", pelmo::Json::array({{{"itemId", "x"}}})), false},
      {"entry sno as text", reads<ItemMd>, with(entry, "sno", "3"), false},
      {"option complete", reads<ItemOptionMd>, optionMap("big", 500), true},
      {"option without hasItemOptions", reads<ItemOptionMd>,
       without(optionMap("big", 500), "hasItemOptions"), false},
      {"option without taxApplied", reads<ItemOptionMd>,
       without(optionMap("big", 500), "taxApplied"), false},
      {"group minimal", reads<OptionCategory>, group, true},
      {"group requiredYn as text", reads<OptionCategory>, with(group, "requiredYn", "Y"), false},
      {"category",
       reads<CategoryMd>,
       {{"menuGroupName", "Tea"}, {"menuGroupId", "G2"}, {"sno", 2}},
       true},
      {"category sno as real",
       reads<CategoryMd>,
       {{"menuGroupName", "Tea"}, {"menuGroupId", "G2"}, {"sno", 2.5}},
       false},
      {"not a map", reads<Item>, pelmo::Json::array(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(c.map), c.ok);
  }

  // An empty text for a flag reads as the fallback, unlike the text "1" in the cases above.
  const Item plain = Item::fromJson(with(itemMap(), "soldOut", ""));
  EXPECT_FALSE(plain.soldOut);
  EXPECT_TRUE(plain.barcode.isEmpty());
  EXPECT_TRUE(plain.imageUri.isEmpty());
  EXPECT_FALSE(plain.isRecommended);
  EXPECT_FALSE(plain.hasItemOptions);
  EXPECT_EQ(plain.price, 5000.0);
  const ItemMd read = ItemMd::fromJson(entry);
  EXPECT_EQ(read.qty, 1.0);
  EXPECT_EQ(read.totalOptionsPrice, 0.0);
  // The round trip holds because a freshly read entry has the default quantity and no selections,
  // which toJson does not write.
  EXPECT_EQ(ItemMd::fromJson(read.toJson()), read) << "the map form reads back";
  // An absent max reads as unset, not as 0.
  EXPECT_FALSE(OptionCategory::fromJson(group).max.has_value());
}

TEST(MenuModelsTest, ABasketLineKeepsItsOptionTotalThroughEveryChange) {
  // 5000 with one option of 500 at quantity 3: 1500 of options, 16500 in all, however the
  // quantity got there.
  const ItemMd entry =
      ItemMd::fromJson({{"menuId", "m1"}, {"menuGroupId", "G1"}, {"item", itemMap()}});
  const ItemOptionMd shot = ItemOptionMd::fromJson(optionMap("shot", 500));
  struct Case {
    const char* name;
    void (*build)(ItemMd&, const ItemOptionMd&);
  };
  const std::vector<Case> cases = {
      {"quantity first",
       [](ItemMd& l, const ItemOptionMd& o) {
         // The quantity reaches 3 before the option exists, so addOption must charge the option
         // three times.
         l.incrementQty(2);
         l.addOption(o);
       }},
      {"one at a time",
       [](ItemMd& l, const ItemOptionMd& o) {
         l.addOption(o);
         l.incrementQty();
         l.incrementQty();
       }},
      {"merge of two",
       [](ItemMd& l, const ItemOptionMd& o) {
         l.addOption(o);
         // The option is charged at qty 1 (500), then the merge of 2 units adds 2 × 500.
         l.incrementQty(2);
       }},
      {"reset then merge",
       [](ItemMd& l, const ItemOptionMd& o) {
         l.addOption(o);
         // The reset drops the line to qty 1 with 500 of options before the merge of 2 brings it
         // to 3.
         l.incrementQty(1, true);
         l.incrementQty(2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemMd line = entry.copy();
    c.build(line, shot);
    EXPECT_EQ(line.qty, 3.0);
    EXPECT_EQ(line.totalOptionsPrice, 1500.0);
    EXPECT_EQ(line.totalPrice(), 16500.0);
    // qty is a real number, so the cart line carries 3.0 both for the line and for its option.
    EXPECT_EQ(line.cartLine(),
              (pelmo::Json{{"itemId", "latte"},
                           {"qty", 3.0},
                           {"option", pelmo::Json::array({{{"itemId", "shot"}, {"qty", 3.0}}})}}));
    line.decrementQty();
    EXPECT_EQ(line.qty, 2.0);
    EXPECT_EQ(line.totalOptionsPrice, 1000.0);
    EXPECT_EQ(line.totalPrice(), 11000.0);
    EXPECT_EQ(line.cartLine()["option"][0]["qty"], 2.0) << "an option counts per unit of its line";
  }

  // A line without options still carries an empty "option" list.
  ItemMd bare = entry.copy();
  bare.incrementQty();
  EXPECT_EQ(
      cartLines({bare}),
      pelmo::Json::array({{{"itemId", "latte"}, {"qty", 2.0}, {"option", pelmo::Json::array()}}}));

  ItemMd rich = entry.copy();
  rich.selectedOptionCategories.push_back(OptionCategory{"size", "Size", true, 1, {}, {}});
  rich.addOption(shot);
  rich.incrementQty(3);
  // Before the copy, rich is at qty 4 with 2000 of options: 500 at qty 1, then 3 more units at
  // 500.
  const ItemMd fresh = rich.copy();
  EXPECT_EQ(fresh.qty, 1.0);
  EXPECT_TRUE(fresh.selectedOptions.isEmpty());
  EXPECT_TRUE(fresh.selectedOptionCategories.isEmpty());
  EXPECT_EQ(fresh.totalOptionsPrice, 0.0);
  EXPECT_EQ(fresh.item, rich.item);
  rich.clearOptions();
  // With the options cleared only the item price is left: 5000 at qty 4 is 20000.
  EXPECT_EQ(rich.totalPrice(), 20000.0);
  EXPECT_EQ(rich.selectedOptionCategories.size(), 1) << "clearing options keeps the groups";
}

TEST(MenuModelsTest, DatesAndPaymentMethodLookup) {
  EXPECT_EQ(asDate("20261214093005"), "2026.12.14 09:30:05");
  // One character too short, month 13, not digits, and empty: each must throw.
  for (const char* bad : {"2026121409300", "20261340093005", "abcdefghijklmn", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(asDate(bad), ModelError);
  }
  // Two methods share the code "QR" so the first-match rule can be seen.
  const QList<TenderListPaymentMethodsRes> methods = {
      TenderListPaymentMethodsRes{"CARD", "Card", "C", "Card", pelmo::Json::object()},
      TenderListPaymentMethodsRes{"QR", "QR one", "Q", "QR", pelmo::Json::object()},
      TenderListPaymentMethodsRes{"QR", "QR two", "Q", "QR", pelmo::Json::object()}};
  SalesAccountsModel row;
  row.approvalDate = "20261214093005";
  row.paymentMethodCode = "QR";
  EXPECT_EQ(row.date(), "2026.12.14 09:30:05");
  ASSERT_TRUE(row.payMethod(methods).has_value());
  EXPECT_EQ(row.payMethod(methods)->paymentMethodName, "QR one");
  row.paymentMethodCode = "CASH";
  EXPECT_FALSE(row.payMethod(methods).has_value());
  EXPECT_EQ(TenderListPaymentMethodsRes::fromJson(methods[0].toJson()), methods[0]);
}

}  // namespace
}  // namespace kiosk
