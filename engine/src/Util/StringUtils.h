// Text defaults and joining. Stateless; never throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmo {

class StringUtils {
 public:
  // The text, unless it is none or empty; then the default.
  static std::string defaultString(std::optional<std::string_view> text,
                                   std::string_view fallback = {});
  // Every text followed by a line feed, in order.
  static std::string join(const std::vector<std::string>& texts);
};

}  // namespace pelmo
