/*
 * Checks parsePeerJson over a table of texts: which are read and equal a plain parse, which come
 * back discarded, and whether the tooDeep flag tells nesting past the cap apart from text that is
 * simply not JSON.
 */
#include "pelmo/PeerJson.h"

#include <gtest/gtest.h>

#include "pelmo/testing/NestedJson.h"

namespace pelmo {
namespace {

using testing::nestedJsonText;

TEST(PeerJson, NestingBeyondTheCapIsMalformedAndToldApart) {
  struct Case {
    const char* what;
    std::string text;
    bool read;
    bool tooDeep;
  } cases[] = {
      {"a reply", R"({"a": [1, {"b": null}], "c": "text"})", true, false},
      {"at the cap", nestedJsonText(kPeerJsonDepth), true, false},
      {"one level more", nestedJsonText(kPeerJsonDepth + 1), false, true},
      {"far deeper than a stack", nestedJsonText(300000), false, true},
      {"not JSON", "<html>", false, false},
      {"cut short", nestedJsonText(10).substr(0, 12), false, false},
      {"a plain value", "42", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag starts opposite to the expected value, so a parse that never writes it fails the
    // check.
    bool tooDeep = !c.tooDeep;
    const Json value = parsePeerJson(c.text, &tooDeep);
    EXPECT_EQ(!value.is_discarded(), c.read);
    EXPECT_EQ(tooDeep, c.tooDeep);
    if (c.read) EXPECT_EQ(value, Json::parse(c.text));
  }
  // A small cap behaves like the default one: text nested one level past the cap is refused, and
  // text exactly at the cap is read.
  EXPECT_TRUE(parsePeerJson(nestedJsonText(3), nullptr, 2).is_discarded());
  EXPECT_FALSE(parsePeerJson(nestedJsonText(2), nullptr, 2).is_discarded());
}

}  // namespace
}  // namespace pelmo
