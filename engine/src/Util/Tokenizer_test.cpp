/*
 * Checks that every delimiter survives as a token, that multi-byte words and delimiters split by
 * code point, and that tokens compare, hash and print by their value.
 */
#include "Util/Tokenizer.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace pelmo {
namespace {

std::vector<std::string> values(const std::vector<Token>& tokens) {
  std::vector<std::string> out;
  for (const auto& t : tokens) out.push_back(t.value);
  return out;
}

TEST(TokenizerTest, KeepsEveryDelimiterAsItsOwnToken) {
  const Tokenizer plain;
  EXPECT_EQ(values(plain.tokenize("ab  c\n")),
            (std::vector<std::string>{"ab", " ", " ", "c", "\n"}));
  EXPECT_TRUE(plain.tokenize("").empty());
  // Braces are not delimiters of the plain tokenizer, so the whole text stays one word.
  EXPECT_EQ(values(plain.tokenize("{{x}}")), (std::vector<std::string>{"{{x}}"}));

  const Tokenizer braces({"{", "}", "·"});
  // The Korean words are several bytes per character, and "·" is a two-byte delimiter.
  EXPECT_EQ(values(braces.tokenize("합계{n}·끝")),
            (std::vector<std::string>{"합계", "{", "n", "}", "·", "끝"}));
  // a stream is tokenized text by text: no token spans two texts
  EXPECT_EQ(values(braces.streamTransformer({"ab", "cd e"})),
            (std::vector<std::string>{"ab", "cd", " ", "e"}));
}

TEST(TokenizerTest, TokensCompareAndPrintByValue) {
  EXPECT_EQ(Token{"a\nb"}.toString(), "Token(\"a\\nb\")");
  EXPECT_EQ(Token{"x"}, Token{"x"});
  EXPECT_NE(Token{"x"}, Token{"y"});
  // The two equal tokens hash alike, so the set keeps one.
  std::unordered_set<Token> set{Token{"x"}, Token{"x"}};
  EXPECT_EQ(set.size(), 1u);
}

}  // namespace
}  // namespace pelmo
