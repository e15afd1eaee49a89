// The bare side of the database benchmarks: binds a record the way the access layer does
// (every column in schema order, NULL where the record has none, texts in place, not
// copied), without the access layer.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace bench {

template <class R>
void bindAll(sqlite3_stmt* stmt, const R& record) {
  int i = 1;
  R::forEachField(record, [&](const auto& field) {
    using T = std::decay_t<decltype(field)>;
    if (!field)
      sqlite3_bind_null(stmt, i);
    else if constexpr (std::is_same_v<T, std::optional<std::string>>)
      sqlite3_bind_text(stmt, i, field->c_str(), static_cast<int>(field->size()), SQLITE_STATIC);
    else if constexpr (std::is_same_v<T, std::optional<double>>)
      sqlite3_bind_double(stmt, i, *field);
    else if constexpr (std::is_same_v<T, std::optional<bool>>)
      sqlite3_bind_int64(stmt, i, *field ? 1 : 0);
    else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>)
      sqlite3_bind_int64(stmt, i, *field);
    ++i;
  });
}

}  // namespace bench
