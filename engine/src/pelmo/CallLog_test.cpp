/*
 * Checks CallLog's printed form and masked copy against each other. The checks cover secret keys
 * in every case and separator style, values nested past the walk depth, embedded JSON texts too
 * deep to parse, and card data inside plain texts. Each key case is also checked in reverse, so
 * over-masking fails as surely as a leak.
 */
#include "pelmo/CallLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "pelmo/PeerJson.h"
#include "pelmo/testing/NestedJson.h"

namespace pelmo {
namespace {

TEST(CallLog, TextFormHidesSecretsAtAnyDepth) {
  const Json value = Json::parse(R"({
    "loginPassword": "p1", "kiosk.adminPin": 1234, "kiosk.returnTime": "60",
    "users": [{"id": "u", "token": {"deep": "t"}}], "n": 1.5, "none": null, "on": true,
    "passwords": ["a list of them"]})");
  // "passwords" is hidden whole because the key is tested before its list is walked. 1.5 reaches
  // the printer's default branch.
  const std::string expected =
      "{loginPassword: ********, kiosk.adminPin: ********, kiosk.returnTime: 60, "
      "users: [{id: u, token: ********}], n: 1.5, none: null, on: true, "
      "passwords: ********}";
  EXPECT_EQ(CallLog::textOf(value), expected);
  // Printing the masked copy must give the same text, so both walks hide the same entries.
  EXPECT_EQ(CallLog::textOf(CallLog::masked(value)), expected);
  EXPECT_EQ(CallLog::masked(value)["users"][0]["token"], "********");
  EXPECT_EQ(value["users"][0]["token"]["deep"], "t");  // the value itself is untouched
  EXPECT_EQ(CallLog::textOf("plain"), "plain");
  EXPECT_EQ(CallLog::textOf(Json::array({1, "a", Json::object()})), "[1, a, {}]");
  // Other values as they print.
  for (const Json& scalar : {Json(-42), Json(0), Json(std::numeric_limits<std::int64_t>::min()),
                             Json(std::numeric_limits<std::uint64_t>::max()), Json(7u),
                             Json(false), Json(nullptr), Json(-0.0), Json(2.0), Json(1e300)})
    EXPECT_EQ(CallLog::textOf(scalar), scalar.dump());
}

// A value or an embedded text nested deeper than any stack: the walks stop at a fixed depth
// and hide what lies beyond, and a text too deep to read (so to mask) is not shown at all.
TEST(CallLog, ValuesNestedBeyondAnyStackAreCutNotFollowed) {
  // Far deeper than the walk depth, so textOf and masked must cut rather than recurse to the
  // bottom.
  const Json deep = testing::nestedJsonValue(200000);
  const std::string text = CallLog::textOf(deep);
  EXPECT_TRUE(text.starts_with("[{k: [{k: ")) << text.substr(0, 40);
  EXPECT_NE(text.find("..."), std::string::npos);
  // A short result shows the cut happened near the top.
  EXPECT_LT(text.size(), 4000u);
  const Json masked = CallLog::masked(deep);
  const Json* at = &masked;
  int levels = 0;
  // The loop descends by first element or "k" until a non-structured value. That leaf must be the
  // mask, reached in under 1000 steps.
  while (at->is_structured()) {
    at = at->is_array() ? &(*at)[0] : &(*at)["k"];
    ++levels;
  }
  EXPECT_EQ(*at, CallLog::kMask);
  EXPECT_LT(levels, 1000);

  // A text this deep cannot be parsed by parsePeerJson, so the whole string becomes kTooDeepText.
  const Json embedded = {{"reply", testing::nestedJsonText(300000)}};
  EXPECT_EQ(CallLog::textOf(embedded), "{reply: " + std::string(kTooDeepText) + "}");
  EXPECT_EQ(CallLog::masked(embedded)["reply"], kTooDeepText);
  // Card data that cannot be reached is not shown either.
  const std::string card = "[" + testing::nestedJsonText(300000) + R"(,{"cardNo":"9410123456781234"}])";
  EXPECT_EQ(CallLog::textOf(Json{{"reply", card}}), "{reply: " + std::string(kTooDeepText) + "}");
}

// Every shape a secret reaches the call log in: the secret text must be nowhere in the
// printed form nor in the masked copy, at the top and deep inside lists and maps.
TEST(CallLog, SecretKeysMatchWhateverTheirCaseAndSeparators) {
  struct Case {
    const char* key;
    bool secret;
  };
  // The false keys only contain a secret word inside a longer word ("pinned", "shipping",
  // "spinCount", "trackingNo"). Others have "key" with no key kind before it ("keyType", "key"),
  // or "card" followed by a non-number word ("cardType").
  const Case cases[] = {
      {"pin", true},           {"PIN", true},           {"adminPin", true},
      {"kiosk.adminPin", true}, {"ADMIN_PIN", true},    {"admin-pin", true},
      {"password", true},      {"newPassword", true},   {"NEW_PASSWORD", true},
      {"passwd", true},        {"PW", true},            {"pwd", true},
      {"accessToken", true},   {"refresh_token", true}, {"CLIENT_SECRET", true},
      {"clientSecret", true},  {"cvc", true},           {"CVV", true},
      {"track2Data", true},    {"TRACK_DATA", true},    {"track", true},
      {"cardNo", true},        {"CARD_NUMBER", true},   {"cardNum", true},
      {"pinBlock", true},      {"PINBlock", true},      {"masterKey", true},
      {"WORKING_KEY", true},   {"keyMaterial", true},   {"apiKey", true},
      {"keyType", false},      {"key", false},          {"pinned", false},
      {"shipping", false},     {"trackingNo", false},   {"spinCount", false},
      {"userPhoneNo", true},   {"PHONE_NUMBER", true},
      {"storeNo", false},      {"cardType", false},     {"kiosk.returnTime", false},
  };
  const std::string secret = "S3cr3t-4321";
  for (const auto& c : cases) {
    // The shapes are: top level; inside a list and a map; a secret key over a map; the {key,
    // value} setting form; and the same map as JSON text inside a string.
    const Json shapes[] = {
        Json{{c.key, secret}},
        Json{{"a", Json::array({Json{{"b", Json{{c.key, secret}}}}})}},
        Json{{c.key, Json{{"inner", secret}}}},
        Json{{"key", c.key}, {"value", secret}},
        Json{{"raw", Json{{c.key, secret}}.dump()}},
    };
    for (const Json& value : shapes) {
      const std::string text = CallLog::textOf(value);
      const std::string copy = CallLog::masked(value).dump();
      // The secret's absence is compared with c.secret, so for non-secret keys the secret must
      // still show in every shape.
      EXPECT_EQ(text.find(secret) == std::string::npos, c.secret) << c.key << ": " << text;
      EXPECT_EQ(copy.find(secret) == std::string::npos, c.secret) << c.key << ": " << copy;
    }
    EXPECT_EQ(CallLog::isSecretKey(c.key), c.secret) << c.key;
  }
}

TEST(CallLog, CardDataInsideTextsIsScrubbed) {
  // The "pan" value is a number. Numbers are printed digit by digit and never scrubbed, so only
  // its key can hide it.
  const Json value = {
      {"raw", "CARDNO=9490121234561234;TRACK2=9490121234561234=2512101;AMOUNT=1100"},
      {"log", "[VAN][approve]\nCARD NO (0091) = 9490121234561234\nPASSWORD (0053) = 9988"},
      {"answer", R"({"cardNumber":"9490121234561234","pin":"9988","amount":1100})"},
      {"pan", 9490121234561234},
  };
  const std::string text = CallLog::textOf(value);
  for (const char* hidden : {"9490121234561234", "9988", "=2512"})
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in " << text;
  // "949012******1234" shows that text scrubbing keeps the first six and last four digits of a
  // card number.
  for (const char* kept : {"AMOUNT=1100", "949012******1234", "1100"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << " not in " << text;
}

}  // namespace
}  // namespace pelmo
