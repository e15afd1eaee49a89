/*
 * Keeps the app keyword in a function-local optional. It is filled from isTablet on first read
 * unless setAppDistinctKeyword stored a value first.
 */
#include "Util/BuildConfig.h"

#include <optional>

namespace pelmo {
namespace {

std::optional<std::string>& keyword() {
  static std::optional<std::string> value;
  return value;
}

}  // namespace

const std::string& BuildConfig::APP_DISTINCT_KEYWORD() {
  if (!keyword()) keyword() = isTablet ? "PANDRO_POS_TB" : "PANDRO_POS_HH";
  return *keyword();
}

void BuildConfig::setAppDistinctKeyword(std::string value) {
  keyword() = std::move(value);
}

}  // namespace pelmo
