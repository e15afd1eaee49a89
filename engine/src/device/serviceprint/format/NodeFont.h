// The printer's five fonts: the ESC ! mode byte that selects each and how many columns
// one byte of text takes in it. Immutable table; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmo::serviceprint {

struct NodeFont {
  char letter;
  std::uint8_t escN;  // ESC ! n
  int widthFactor;

  static const NodeFont a, b, c, d, e;

  // The font a FONT argument names: A, B, D or E after upper-casing, anything else
  // (also no argument) C.
  static const NodeFont& of(std::optional<std::string_view> argument);
};

inline constexpr NodeFont NodeFont::a{'A', 56, 2};  // emphasized, double height and width
inline constexpr NodeFont NodeFont::b{'B', 40, 2};  // emphasized, double width
inline constexpr NodeFont NodeFont::c{'C', 0, 1};   // normal
inline constexpr NodeFont NodeFont::d{'D', 48, 2};  // double height and width
inline constexpr NodeFont NodeFont::e{'E', 8, 1};   // emphasized

inline const NodeFont& NodeFont::of(std::optional<std::string_view> argument) {
  if (!argument || argument->size() != 1) return c;
  switch (*argument->data()) {
    case 'A':
    case 'a':
      return a;
    case 'B':
    case 'b':
      return b;
    case 'D':
    case 'd':
      return d;
    case 'E':
    case 'e':
      return e;
    default:
      return c;
  }
}

}  // namespace pelmo::serviceprint
