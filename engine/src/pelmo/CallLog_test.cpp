#include "pelmo/CallLog.h"

#include <gtest/gtest.h>

namespace pelmo {
namespace {

TEST(CallLog, TextFormHidesSecretsAtAnyDepth) {
  const Json value = Json::parse(R"({
    "loginPassword": "p1", "kiosk.adminPin": 1234, "kiosk.returnTime": "60",
    "users": [{"id": "u", "token": {"deep": "t"}}], "n": 1.5, "none": null, "on": true,
    "passwords": "not a secret key"})");
  const std::string expected =
      "{loginPassword: ********, kiosk.adminPin: ********, kiosk.returnTime: 60, "
      "users: [{id: u, token: ********}], n: 1.5, none: null, on: true, "
      "passwords: not a secret key}";
  EXPECT_EQ(CallLog::textOf(value), expected);
  EXPECT_EQ(CallLog::textOf(CallLog::masked(value)), expected);
  EXPECT_EQ(CallLog::masked(value)["users"][0]["token"], "********");
  EXPECT_EQ(value["users"][0]["token"]["deep"], "t");  // the value itself is untouched
  EXPECT_EQ(CallLog::textOf("plain"), "plain");
  EXPECT_EQ(CallLog::textOf(Json::array({1, "a", Json::object()})), "[1, a, {}]");
}

TEST(CallLog, TextFormMasksCardData) {
  const Json value = Json::parse(R"({"content": {"cardNo": "9490121234567890",
    "device_code": 9490121234567890, "cardData": {"track2": "x"}, "signData": "AAAA",
    "amount": 1000, "cardName": "SIM"}})");
  EXPECT_EQ(CallLog::textOf(value),
            "{content: {cardNo: 949012******7890, device_code: 949012******7890, "
            "cardData: ********, signData: ********, amount: 1000, cardName: SIM}}");
}

}  // namespace
}  // namespace pelmo
