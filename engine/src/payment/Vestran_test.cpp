#include "payment/Vestran.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace pelmo::payment {
namespace {

// Reply fields are decoded one after the other with one descriptor per thread: a field
// that ends in a broken or cut character leaves nothing behind for the next one.
TEST(VestranTest, EachReplyFieldDecodesOnItsOwn) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"Korean", "\xC7\xD1\xB1\xDB OK", "\xED\x95\x9C\xEA\xB8\x80 OK"},
      {"a byte no character starts with", "A\xFF" "B", "A\xEF\xBF\xBD" "B"},
      {"a character cut off at the end", "A\xC7", "A\xEF\xBF\xBD"},
      {"Korean again", "\xC7\xD1", "\xED\x95\x9C"},
      {"empty", "", ""},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) EXPECT_EQ(Vestran::decode(c.bytes), c.text) << c.name;
  }
  std::string elsewhere;
  std::thread([&] { elsewhere = Vestran::decode(cases[0].bytes); }).join();
  EXPECT_EQ(elsewhere, cases[0].text);
}

}  // namespace
}  // namespace pelmo::payment
