#include "ext/webkassa/ReqWebKassa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmo::webkassa {
namespace {

// The first entry of a reply's "Errors" is the exchange's error, whatever shape the service
// gave it: a key it lacks or holds as another type reads as no code or no text, and only
// codes 2 and 3 (a rejected token) drop the held token.
TEST(ReqWebKassaErrors, TheFirstEntryIsReadWhateverItsShape) {
  struct Case {
    const char* what;
    Json entry;
    int result;
    int code;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"code and text", {{"Code", 11}, {"Text", "Shift is over"}}, -1, 11, "Shift is over"},
      {"no code", {{"Text", "Bad request"}}, -1, 0, "Bad request"},
      {"no text", {{"Code", 11}}, -1, 11, ""},
      {"rejected token without text", {{"Code", 2}}, 1, 2, ""},
      {"rejected token", {{"Code", 3}, {"Text", "Expired"}}, 1, 3, "Expired"},
      {"empty entry", Json::object(), -1, 0, ""},
      {"code as text", {{"Code", "2"}, {"Text", "t"}}, -1, 0, "t"},
      {"code with a fraction", {{"Code", 2.5}}, -1, 0, ""},
      {"text as number", {{"Code", 5}, {"Text", 7}}, -1, 5, ""},
      {"both null", {{"Code", nullptr}, {"Text", nullptr}}, -1, 0, ""},
      {"entry is a text", "Code", -1, 0, ""},
      {"entry is a number", 2, -1, 0, ""},
      {"entry is null", nullptr, -1, 0, ""},
      {"entry is a list", Json::array({2, "Text"}), -1, 0, ""},
  };
  for (const Case& c : cases) {
    ReqWebKassa::token() = "held";
    const Json reply = {{"Errors", Json::array({c.entry, {{"Code", 99}, {"Text", "second"}}})}};
    ReqWebKassa::Outcome outcome;
    EXPECT_EQ(ReqWebKassa::_checkWebKassaError(reply, false, outcome), c.result) << c.what;
    EXPECT_EQ(outcome.code, c.code) << c.what;
    EXPECT_EQ(outcome.text, c.text) << c.what;
    EXPECT_TRUE(outcome.ok) << c.what;
    EXPECT_EQ(outcome.reply, reply) << c.what;
    EXPECT_EQ(ReqWebKassa::isWebKassaTokenValid(), c.result != 1) << c.what;
  }
  ReqWebKassa::initWebKassaToken();
}

}  // namespace
}  // namespace pelmo::webkassa
