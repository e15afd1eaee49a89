#include "tender/Crm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmo {
namespace {

// Every entry of a reply's "Errors" becomes a line unless its code is tolerated, whatever
// shape the service gave it: a key it lacks or holds as another type reads as code 0 or an
// empty text.
TEST(CrmErrors, EveryEntryIsReadWhateverItsShape) {
  struct Case {
    const char* what;
    Json errors;
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"code and text", Json::array({{{"Code", 11}, {"Text", "Shift is over"}}}),
       "[11] : Shift is over\n"},
      {"tolerated code", Json::array({{{"Code", 14}, {"Text", "Copy"}}}), ""},
      {"tolerated code without text", Json::array({{{"Code", 14}}}), ""},
      {"no code", Json::array({{{"Text", "Bad request"}}}), "[0] : Bad request\n"},
      {"no text", Json::array({{{"Code", 11}}}), "[11] : \n"},
      {"empty entry", Json::array({Json::object()}), "[0] : \n"},
      {"code as text", Json::array({{{"Code", "14"}, {"Text", "t"}}}), "[0] : t\n"},
      {"code with a fraction", Json::array({{{"Code", 14.5}}}), "[0] : \n"},
      {"text as number", Json::array({{{"Code", 5}, {"Text", 7}}}), "[5] : \n"},
      {"both null", Json::array({{{"Code", nullptr}, {"Text", nullptr}}}), "[0] : \n"},
      {"entries of other types", Json::array({"Code", 14, nullptr, Json::array({14, "x"})}),
       "[0] : \n[0] : \n[0] : \n[0] : \n"},
      {"several", Json::array({{{"Text", "first"}}, {{"Code", 14}}, {{"Code", 7}, {"Text", "third"}}}),
       "[0] : first\n[7] : third\n"},
      {"no list", {{"Code", 11}, {"Text", "x"}}, ""},
      {"empty list", Json::array(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(checkWebKassaError(c.errors, {14}), c.lines) << c.what;
}

}  // namespace
}  // namespace pelmo
