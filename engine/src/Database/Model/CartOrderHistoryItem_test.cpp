/*
 * Tests for cart-line parsing. They check defaults for absent keys, reading of every key including
 * nested options, lenient reading of the four number keys, and null handling. They also check
 * refusals: each names the line and key and carries code 400. Finally they cover the list entry
 * point on null, empty and non-list input.
 */
#include "Database/Model/CartOrderHistoryItem.h"

#include <gtest/gtest.h>

#include "pelmo/ApiException.h"

namespace pelmo {
namespace {

// An empty map must leave every optional unset, every number at 0 and the option list empty.
TEST(CartOrderHistoryItemTest, EmptyMapGivesDefaults) {
  CartOrderHistoryItem line = CartOrderHistoryItem::fromMap(Json::object());
  EXPECT_FALSE(line.id);
  EXPECT_FALSE(line.itemSerialNumber);
  EXPECT_FALSE(line.upperItemSerialNumber);
  EXPECT_FALSE(line.itemId);
  EXPECT_EQ(line.price, 0);
  EXPECT_EQ(line.taxExempt, 0);
  EXPECT_EQ(line.discount, 0);
  EXPECT_EQ(line.qty, 0);
  EXPECT_FALSE(line.isStorno);
  EXPECT_FALSE(line.isDiscountStorno);
  EXPECT_FALSE(line.menuPaymentYn);
  EXPECT_FALSE(line.mark);
  EXPECT_TRUE(line.option.empty());
}

TEST(CartOrderHistoryItemTest, ReadsEveryKey) {
  // Mixes kinds on purpose: "taxExempt" and "qty" are texts that must read as numbers, "name" and
  // "menuPaymentSerialNumber" must be accepted without being stored, and the options nest two
  // levels deep.
  Json map = Json::parse(R"({"id":"D_1_00001","itemSerialNumber":2,"upperItemSerialNumber":1,
      "itemId":"I1","name":"Latte","price":4500.5,"taxExempt":"100","discount":300,"qty":"2",
      "isStorno":false,"isDiscountStorno":true,"menuPaymentYn":1,"menuPaymentSerialNumber":7,
      "mark":"M","option":[{"itemId":"O1","qty":1},{"itemId":"O2","option":[{"itemId":"O3"}]}]})");
  CartOrderHistoryItem line = CartOrderHistoryItem::fromMap(map);
  EXPECT_EQ(line.id, "D_1_00001");
  EXPECT_EQ(line.itemSerialNumber, 2);
  EXPECT_EQ(line.upperItemSerialNumber, 1);
  EXPECT_EQ(line.itemId, "I1");
  EXPECT_EQ(line.price, 4500.5);
  EXPECT_EQ(line.taxExempt, 100);
  EXPECT_EQ(line.discount, 300);
  EXPECT_EQ(line.qty, 2);
  EXPECT_EQ(line.isStorno, false);
  EXPECT_EQ(line.isDiscountStorno, true);
  EXPECT_EQ(line.menuPaymentYn, 1);
  EXPECT_EQ(line.mark, "M");
  ASSERT_EQ(line.option.size(), 2u);
  EXPECT_EQ(line.option[0].itemId, "O1");
  EXPECT_EQ(line.option[0].qty, 1);
  EXPECT_EQ(line.option[1].itemId, "O2");
  ASSERT_EQ(line.option[1].option.size(), 1u);
  EXPECT_EQ(line.option[1].option[0].itemId, "O3");
}

TEST(CartOrderHistoryItemTest, NumbersAreReadLeniently) {
  // "1,000" gives 0 because the thousands separator stops the text from reading as a number; true
  // and null likewise give 0, while -3 passes through unchanged.
  const std::pair<Json, double> cases[] = {{"2", 2},  {"12.5", 12.5}, {"1,000", 0}, {"abc", 0},
                                           {true, 0}, {nullptr, 0},   {-3, -3}};
  for (const auto& [value, expected] : cases) {
    Json map{{"price", value}};
    EXPECT_EQ(CartOrderHistoryItem::fromMap(map).price, expected) << value.dump();
  }
  // Null on the strictly typed keys must behave as absent, not as a wrong kind.
  Json nulls = Json::parse(R"({"id":null,"itemSerialNumber":null,"isStorno":null,"option":null})");
  CartOrderHistoryItem line = CartOrderHistoryItem::fromMap(nulls);
  EXPECT_FALSE(line.id);
  EXPECT_FALSE(line.itemSerialNumber);
  EXPECT_FALSE(line.isStorno);
  EXPECT_TRUE(line.option.empty());
}

TEST(CartOrderHistoryItemTest, WrongKindRefusesTheLineNamingLineAndKey) {
  struct Case {
    const char* cart;
    const char* named;
  };
  // Each cart must throw; the message must contain the quoted fragment, which proves both the line
  // number and the offending key.
  const Case cases[] = {
      {R"([{"id":5}])", "cart line 1: \"id\""},
      {R"([{},{"itemSerialNumber":"2"}])", "cart line 2: \"itemSerialNumber\""},
      {R"([{"itemSerialNumber":2.5}])", "cart line 1: \"itemSerialNumber\""},
      {R"([{"name":3}])", "cart line 1: \"name\""},
      {R"([{"menuPaymentSerialNumber":"x"}])", "cart line 1: \"menuPaymentSerialNumber\""},
      {R"([{"isStorno":"Y"}])", "cart line 1: \"isStorno\""},
      {R"([{"option":{"itemId":"O"}}])", "cart line 1: \"option\""},
      {R"([{"option":[{"qty":1},"O2"]}])", "cart line 1 option 2 must be a map"},
      {R"([{"option":[{"mark":1}]}])", "cart line 1 option 1: \"mark\""},
      {R"([7])", "cart line 1 must be a map"},
  };
  for (const Case& c : cases) {
    try {
      CartOrderHistoryItem::listFromJson(Json::parse(c.cart));
      // Reaching this line means the cart was parsed, which fails the case without stopping the
      // loop.
      ADD_FAILURE() << c.cart << " was accepted";
    } catch (const ApiException& error) {
      EXPECT_EQ(error.resCode(), 400) << c.cart;
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos)
          << c.cart << " gave " << error.what();
    }
  }
}

TEST(CartOrderHistoryItemTest, CartList) {
  // A default-constructed Json is null and must give an empty list rather than an error.
  EXPECT_TRUE(CartOrderHistoryItem::listFromJson(Json()).empty());
  EXPECT_TRUE(CartOrderHistoryItem::listFromJson(Json::array()).empty());
  EXPECT_THROW(CartOrderHistoryItem::listFromJson(Json("x")), ApiException);
  auto lines =
      CartOrderHistoryItem::listFromJson(Json::parse(R"([{"itemId":"A"},{"itemId":"B"}])"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].itemId, "B");
}

}  // namespace
}  // namespace pelmo
