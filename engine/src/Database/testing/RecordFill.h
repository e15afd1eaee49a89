// Test support: records whose every field holds a distinct value, and a printable form of a
// record's fields for whole-record comparisons.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Database/Entity/EntityFields.h"

namespace pelmo::testing {

// Field i of record `seed` holds text "t<seed*100+i>", integer seed*100+i, real
// seed*100+i+0.25, or a flag alternating with i.
template <class R>
R filledRecord(int seed) {
  R record;
  std::int64_t i = 0;
  R::forEachField(record, [&](auto& field) {
    using F = std::decay_t<decltype(field)>;
    const std::int64_t value = seed * 100 + ++i;
    if constexpr (std::is_same_v<F, std::optional<std::string>> || std::is_same_v<F, std::string>)
      field = "t" + std::to_string(value);
    else if constexpr (std::is_same_v<F, std::optional<std::int64_t>>)
      field = value;
    else if constexpr (std::is_same_v<F, std::optional<double>>)
      field = static_cast<double>(value) + 0.25;
    else if constexpr (std::is_same_v<F, std::optional<bool>> || std::is_same_v<F, bool>)
      field = i % 2 == 0;
    else
      field = entity::DateTime(std::chrono::milliseconds(value));
  });
  return record;
}

// "column=value" for every field, "null" for none.
template <class R>
std::vector<std::string> fieldsOf(const R& record) {
  std::vector<std::string> out;
  std::size_t i = 0;
  R::forEachField(record, [&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    std::string text = std::string(R::kColumns[i++].name) + "=";
    if constexpr (std::is_same_v<F, std::string>) {
      text += field;
    } else if constexpr (std::is_same_v<F, bool>) {
      text += field ? "true" : "false";
    } else if constexpr (std::is_same_v<F, std::optional<std::string>>) {
      text += field ? *field : "null";
    } else if constexpr (std::is_same_v<F, std::optional<bool>>) {
      text += field ? (*field ? "true" : "false") : "null";
    } else if constexpr (std::is_same_v<F, std::optional<entity::DateTime>>) {
      text += field ? std::to_string(field->time_since_epoch().count()) : "null";
    } else {
      text += field ? std::to_string(*field) : "null";
    }
    out.push_back(std::move(text));
  });
  return out;
}

}  // namespace pelmo::testing
