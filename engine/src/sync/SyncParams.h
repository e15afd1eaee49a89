// Reading the parameter map of a sync command: every value is checked before the command
// changes anything. A null map counts as empty; a value of another kind, or a missing
// required one, throws std::invalid_argument naming the parameter. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pelmo/Json.h"

namespace pelmo::syncparams {

inline const Json* entry(const Json& params, const char* key) {
  if (params.is_null()) return nullptr;
  if (!params.is_object()) throw std::invalid_argument("The parameters must be a map");
  const auto found = params.find(key);
  if (found == params.end() || found->is_null()) return nullptr;
  return &*found;
}

inline std::optional<std::string> optionalText(const Json& params, const char* key) {
  const Json* value = entry(params, key);
  if (!value) return std::nullopt;
  if (!value->is_string())
    throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a text");
  return value->get<std::string>();
}

inline std::string requiredText(const Json& params, const char* key) {
  std::optional<std::string> value = optionalText(params, key);
  if (!value) throw std::invalid_argument(std::string("Parameter \"") + key + "\" is required");
  return *value;
}

inline std::optional<std::int64_t> optionalInteger(const Json& params, const char* key) {
  const Json* value = entry(params, key);
  if (!value) return std::nullopt;
  if (value->is_number_integer() &&
      !(value->is_number_unsigned() &&
        value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
    return value->get<std::int64_t>();
  throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be an integer");
}

// Letters, digits, "-" and "_": nothing that could steer the database path made of it.
inline bool isPlainId(std::string_view id) {
  for (char c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return !id.empty();
}

}  // namespace pelmo::syncparams
