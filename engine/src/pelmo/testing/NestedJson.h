// Test support: JSON nested far deeper than a thread's stack allows a recursive walk to
// go, made on the spot (a stored file of it would be hundreds of kilobytes of brackets).
#pragma once

#include <string>

#include "pelmo/Json.h"

namespace pelmo::testing {

// Lists and maps in turn, `levels` deep, around the number 1: [{"k":[{"k":...1...}]}].
inline std::string nestedJsonText(int levels) {
  std::string text;
  text.reserve(static_cast<std::size_t>(levels) * 6 + 1);
  for (int i = 0; i < levels; ++i) text += i % 2 == 0 ? "[" : "{\"k\":";
  text += '1';
  for (int i = levels - 1; i >= 0; --i) text += i % 2 == 0 ? ']' : '}';
  return text;
}

// The same value built in code, without a parser (each level moved, never copied).
inline Json nestedJsonValue(int levels) {
  Json value = 1;
  for (int i = levels - 1; i >= 0; --i) {
    Json outer = i % 2 == 0 ? Json::array() : Json::object();
    if (i % 2 == 0)
      outer.push_back(std::move(value));
    else
      outer["k"] = std::move(value);
    value = std::move(outer);
  }
  return value;
}

}  // namespace pelmo::testing
