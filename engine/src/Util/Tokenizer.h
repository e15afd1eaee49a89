// Cuts text into tokens for the print templates: runs of non-delimiter characters, and
// every delimiter character as a token of its own (delimiters are never dropped). The
// space and the line feed are always delimiters. Characters are UTF-8 code points, so a
// delimiter may be any single character. Immutable after construction; thread-safe.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Util/Token.h"

namespace pelmo {

class Tokenizer {
 public:
  // Each extra delimiter is one character.
  explicit Tokenizer(const std::set<std::string>& extraDelimiters = {});

  std::vector<Token> tokenize(std::string_view text) const;
  // The tokens of each text in turn; no token spans two texts.
  std::vector<Token> streamTransformer(const std::vector<std::string>& texts) const;

 private:
  std::set<std::string, std::less<>> delimiters_;
};

}  // namespace pelmo
