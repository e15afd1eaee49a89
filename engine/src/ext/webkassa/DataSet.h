// The fiscal service's records: plain structs that list their JSON members once, in a
// `fields` function, from which `toMap` (writing) and `fromJson` (reading) are made.
//
// Reading: a missing or null member takes its type's default (empty text, 0, 0.0, false,
// an empty list, a nested record read from {}); a decimal accepts any JSON number; any
// other JSON type throws std::runtime_error naming the member; unknown keys are ignored.
// Writing: every member is written, an unset one as null, decimals with a fraction; a
// member declared `omitWhenUnset` (a reply's "Data") is left out when unset.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "pelmo/Json.h"

namespace pelmo::webkassa {

struct DataSet {};

inline constexpr bool omitWhenUnset = true;

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

[[noreturn]] inline void wrongType(const char* key, const char* expected, const Json& value) {
  throw std::runtime_error(std::string("\"") + key + "\": expected " + expected + ", got " +
                           value.type_name());
}

template <class R>
Json write(const R& record);
template <class R>
R read(const Json& object, const char* context);

template <class T>
Json writeValue(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::int64_t> ||
                std::is_same_v<T, bool>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return Json(static_cast<double>(value));
  } else {
    return write(value);
  }
}

template <class T>
T readValue(const Json& value, const char* key) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) wrongType(key, "text", value);
    return value.get<std::string>();
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    if (!value.is_number_integer()) wrongType(key, "integer", value);
    return value.get<std::int64_t>();
  } else if constexpr (std::is_same_v<T, double>) {
    if (!value.is_number()) wrongType(key, "number", value);
    return value.get<double>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) wrongType(key, "boolean", value);
    return value.get<bool>();
  } else {
    if (!value.is_object()) wrongType(key, "object", value);
    return read<T>(value, key);
  }
}

template <class R>
Json write(const R& record) {
  Json object = Json::object();
  const_cast<R&>(record).fields([&object](const char* key, auto& member, bool omit = false) {
    using M = std::remove_cvref_t<decltype(member)>;
    if constexpr (IsVector<M>::value) {
      Json list = Json::array();
      for (const auto& entry : member) list.push_back(write(entry));
      object[key] = std::move(list);
    } else {
      if (!member) {
        if (!omit) object[key] = nullptr;
      } else {
        object[key] = writeValue(*member);
      }
    }
  });
  return object;
}

template <class R>
R read(const Json& object, const char* context) {
  if (!object.is_object()) wrongType(context, "object", object);
  R record;
  record.fields([&object](const char* key, auto& member, bool = false) {
    using M = std::remove_cvref_t<decltype(member)>;
    auto it = object.find(key);
    const bool unset = it == object.end() || it->is_null();
    if constexpr (IsVector<M>::value) {
      using E = typename M::value_type;
      member.clear();
      if (unset) return;
      if (!it->is_array()) wrongType(key, "list", *it);
      for (const auto& entry : *it) member.push_back(readValue<E>(entry, key));
    } else {
      using T = typename M::value_type;
      if (unset) {
        if constexpr (std::is_same_v<T, std::string>) member = std::string();
        else if constexpr (std::is_same_v<T, std::int64_t>) member = std::int64_t{0};
        else if constexpr (std::is_same_v<T, double>) member = 0.0;
        else if constexpr (std::is_same_v<T, bool>) member = false;
        else member = read<T>(Json::object(), key);
        return;
      }
      member = readValue<T>(*it, key);
    }
  });
  return record;
}

}  // namespace detail

// The record as a JSON object.
template <class R>
Json toMap(const R& record) {
  return detail::write(record);
}

// The record read from a JSON object; throws std::runtime_error on a wrong type.
template <class R>
R fromJson(const Json& object) {
  return detail::read<R>(object, "message");
}

}  // namespace pelmo::webkassa
