// One piece of print-template text: a word, or a single delimiter character.
#pragma once

#include <functional>
#include <string>

namespace pelmo {

struct Token {
  std::string value;

  bool operator==(const Token&) const = default;
  // Token("value"), with each line feed shown as \n.
  std::string toString() const;
};

}  // namespace pelmo

template <>
struct std::hash<pelmo::Token> {
  std::size_t operator()(const pelmo::Token& token) const noexcept {
    return std::hash<std::string>()(token.value);
  }
};
