#include "Database/Util/CardDataMask.h"

#include <gtest/gtest.h>

#include "Database/Entity/ApprovalMaster.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "pelmo/PeerJson.h"
#include "pelmo/testing/NestedJson.h"

namespace pelmo {
namespace {

TEST(CardDataMaskTest, CardNumbersAreMaskedAsReceiptsMaskThem) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {"9410123456781234", "941012******1234"},
      {"9410123456781234567", "941012******1234567"},
      {"941012******1234", "941012******1234"},  // already masked: unchanged
      {"123456789012", "123456******"},
      {" 12345678901 ", "12345678901"},  // shorter than 12 once trimmed: trimmed only
      {"01012345678", "01012345678"},
      {"", ""},
      {std::nullopt, ""},
  };
  for (const auto& [text, masked] : cases)
    EXPECT_EQ(CardDataMask::maskCardNumber(text), masked) << text.value_or("null");
}

TEST(CardDataMaskTest, TerminalAnswersKeepEverythingButCardData) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // A driver's result map, at any depth; key spellings vary by driver.
      {R"({"cardNo":"9410123456781234","appNo":"1"})",
       R"({"cardNo":"941012******1234","appNo":"1"})"},
      {R"({"approval_res":{"card_no":"9410123456781234","track2":"9410123456781234=2512"}})",
       R"({"approval_res":{"card_no":"941012******1234"}})"},
      {R"([{"signData":"QUJD","device_code":"9410123456781234"}])",
       R"([{"device_code":"941012******1234"}])"},
      {R"({"cardNo":9410123456781234})", R"({"cardNo":"941012******1234"})"},
      {"[ \n {\"pan\":\"9410123456781234\"}, []]", R"([{"pan":"941012******1234"},[]])"},
      // Untouched texts come back byte for byte, however they were formatted.
      {R"({ "appNo" : "1",  "amount": 1500.0 })", R"({ "appNo" : "1",  "amount": 1500.0 })"},
      {"batchId=12;rrn=345;", "batchId=12;rrn=345;"},
      {"Approved. OK.", "Approved. OK."},
      // Telegram log lines.
      {"[Vestran][Approve]TELE_CARD_NUMBER (0091) = 9410123456781234\nTELE_TAX (0063) = 13",
       "[Vestran][Approve]TELE_CARD_NUMBER (0091) = 941012******1234\nTELE_TAX (0063) = 13"},
      {"[Vestran][Approve]UNKNOWN (0055) = 0004ABCD\nTELE_TAX (0063) = 13",
       "[Vestran][Approve]\nTELE_TAX (0063) = 13"},
      {"A (0053) = 1234\nB (0012) = KEY\nC (0050) = 123456789012345", "C (0050) = 123456******345"},
      // Key-value pairs.
      {"cardNo=9410123456781234;appNo=1;", "cardNo=941012******1234;appNo=1;"},
      {"Card No: 9410123456781234", "Card No: 941012******1234"},
      {"track2=9410123456781234=2512;appNo=1", "appNo=1"},
      {"not json {", "not json {"},
      {"[x];cardNo=9410123456781234", "[x];cardNo=941012******1234"},  // bracketed, not JSON
  };
  for (const auto& [raw, kept] : cases) {
    EXPECT_EQ(CardDataMask::scrubText(raw), kept) << raw;
    EXPECT_EQ(CardDataMask::scrubText(kept), kept) << kept;  // idempotent
  }
}


// The device code of an approval row is a card number only for card terminals; other
// drivers keep their own identifiers there.
TEST(CardDataMaskTest, OnlyADeviceCodeThatIsACardNumberIsMasked) {
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {"9410123456781234", "941012******1234"},
      {"941012******1234", "941012******1234"},
      {"cashier@webkassa.kz", "cashier@webkassa.kz"},
      {"fiscal-login-0001", "fiscal-login-0001"},
      {"", ""},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [code, stored] : cases) {
    entity::ApprovalMaster approval;
    approval.deviceCode = code;
    CardDataMask::scrub(approval);
    EXPECT_EQ(approval.deviceCode, stored) << code.value_or("null");
  }
}

// A value's scrubbed print is what scrubbing its printed text gives, byte for byte.
// Card data inside a JSON text nested deeper than a stack allows cannot be reached to be
// masked: the text is not shown; one without card data stays as it is.
TEST(CardDataMaskTest, JsonTooDeepToReachIsNotShown) {
  const std::string deep = testing::nestedJsonText(300000);
  EXPECT_EQ(CardDataMask::scrubText("[" + deep + R"(,{"cardNo":"9410123456781234"}])"),
            kTooDeepText);
  EXPECT_EQ(CardDataMask::scrubText(deep), deep);
}

TEST(CardDataMaskTest, AValueScrubsAsItsPrintedTextDoes) {
  using Json = nlohmann::ordered_json;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Json> values = {
      Json::parse(R"({"cardNo":"9410123456781234","appNo":"1"})"),
      Json::parse(R"({"a":[{"b":{"TELE_CARD_NO":"9410123456781234","track2":"x"}}],"z":1.50})"),
      Json::parse(R"({"appNo":"1","amount":1500.0,"list":[1,-2,3.25,null,true]})"),
      Json::parse(R"([{"signData":"QUJD"},{"pan":"1234"}])"),
      Json::parse(R"({"cardNo":9410123456781234,"pan":-5,"cardNum":1.5e20})"),
      Json::parse(R"({"cardNo":"941012******1234"})"),
      Json::parse(R"({"text":"cardNo=9410123456781234","nested":{"msg":"Card No: 9410123456781234"}})"),
      Json{{"cardNo", nan}, {"amount", -0.0}, {"rate", nan}},
      Json{{"cardNo", std::numeric_limits<std::uint64_t>::max()}, {"x", "é\u00e9"}},
      Json("cardNo=9410123456781234;appNo=1"),
      Json("plain"),
      Json(12),
      Json::array(),
      Json::object(),
  };
  for (const Json& value : values) {
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(CardDataMask::scrubbedDump(value), CardDataMask::scrubText(value.dump()));
  }
}

}  // namespace
}  // namespace pelmo
