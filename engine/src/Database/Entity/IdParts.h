// The parts that the records of business-day rows build their ids from: a required part
// throws when it is unset, an optional part is written as the text null.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Database/Entity/RecordConventions.h"

namespace pelmo::entity::ids {

template <class T>
const T& required(const std::optional<T>& field, std::string_view record, std::string_view name) {
  if (!field)
    throw std::logic_error(std::string(record) + " needs " + std::string(name) + " for its id");
  return *field;
}

inline std::string text(const std::optional<std::string>& field) {
  return field ? *field : "null";
}
inline std::string text(const std::optional<std::int64_t>& field) {
  return field ? std::to_string(*field) : "null";
}

// A serial in at least five digits, never cut.
inline std::string fiveDigits(std::int64_t serial) {
  return RecordId::padded(serial, 5);
}

}  // namespace pelmo::entity::ids
