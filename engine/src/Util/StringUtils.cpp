/*
 * Supplies a fallback for missing or empty text, and joins texts with a line feed after each one;
 * an empty list gives an empty string.
 */
#include "Util/StringUtils.h"

namespace pelmo {

std::string StringUtils::defaultString(std::optional<std::string_view> text,
                                       std::string_view fallback) {
  return std::string(text && !text->empty() ? *text : fallback);
}

std::string StringUtils::join(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& text : texts) {
    out += text;
    out += '\n';
  }
  return out;
}

}  // namespace pelmo
