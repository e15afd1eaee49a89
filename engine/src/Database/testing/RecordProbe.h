// Test support for access objects: a probe that plants and reads raw rows of any table
// through the shared row mapping, records filled field by field, a text form of a record for
// comparisons, and a way to count a table's rows.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Database/Dao/AbstractDao.h"

namespace pelmo::testing {

// Plants and reads rows of R's table with every shared write enabled.
template <class R>
class RecordProbe : public dao::AbstractDao<R> {
 public:
  explicit RecordProbe(std::shared_ptr<sqlite::Connection> database)
      : dao::AbstractDao<R>(std::move(database), {.insert = true, .update = true, .remove = true},
                            nullptr) {}
  std::vector<R> all() {
    return this->queryList("SELECT * FROM " + std::string(R::kTableName) + " ORDER BY rowid");
  }
  std::int64_t count() { return static_cast<std::int64_t>(all().size()); }
};

// Every field in column order as text: none as "null", else a kind tag and the value.
template <class R>
std::vector<std::string> describe(const R& record) {
  std::vector<std::string> out;
  R::forEachField(record, [&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<F, std::string>) {
      out.push_back("t:" + field);
    } else if constexpr (std::is_same_v<F, bool>) {
      out.push_back(field ? "b:1" : "b:0");
    } else if (!field) {
      out.push_back("null");
    } else if constexpr (std::is_same_v<F, std::optional<std::string>>) {
      out.push_back("t:" + *field);
    } else if constexpr (std::is_same_v<F, std::optional<std::int64_t>>) {
      out.push_back("i:" + std::to_string(*field));
    } else if constexpr (std::is_same_v<F, std::optional<double>>) {
      out.push_back("r:" + std::to_string(*field));
    } else if constexpr (std::is_same_v<F, std::optional<bool>>) {
      out.push_back(*field ? "b:1" : "b:0");
    } else {
      out.push_back("d:" + std::to_string(field->time_since_epoch().count()));
    }
  });
  return out;
}

// A record whose every field holds a value of its kind, distinct per column; texts carry
// quotes and SQL so that they prove to be stored as data.
template <class R>
R filledRecord() {
  R record;
  int i = 0;
  R::forEachField(record, [&](auto& field) {
    using F = std::decay_t<decltype(field)>;
    ++i;
    if constexpr (std::is_same_v<F, std::string> || std::is_same_v<F, std::optional<std::string>>)
      field = "v" + std::to_string(i) + "'); DROP TABLE " + std::string(R::kTableName) + "; --\"";
    else if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, std::optional<bool>>)
      field = i % 2 == 0;
    else if constexpr (std::is_same_v<F, std::optional<std::int64_t>>)
      field = std::int64_t{1'000'000'000'000} + i;
    else if constexpr (std::is_same_v<F, std::optional<double>>)
      field = i + 0.25;
    else
      field = LocalDateTime(std::chrono::milliseconds(1'700'000'000'123 + i));
  });
  return record;
}

}  // namespace pelmo::testing
