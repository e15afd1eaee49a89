// Rows that one piece of work reads again and again while nothing is written: an order reads
// the same item, code-table entries and terminal settings many times between its writes.
//
// A remembered read stands while the connection's data generation stands (any row written,
// any rollback or raw statement on the connection drops every entry), so an answer is always
// what the query would return now, given that this connection is the only writer of its
// file. Values are handed out as copies. Engine thread only, as the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Database/Sqlite/Connection.h"

namespace pelmo::dao {

template <class Value>
class ReadMemo {
 public:
  // The remembered answer for `key`, else read()'s, remembered when nothing changed meanwhile.
  template <class Read>
  Value get(const sqlite::Connection& connection, std::string_view key, Read&& read) {
    const std::uint64_t generation = connection.dataGeneration();
    if (generation != generation_) {
      entries_.clear();
      generation_ = generation;
    }
    if (const auto it = entries_.find(key); it != entries_.end()) return it->second;
    Value value = std::forward<Read>(read)();
    if (connection.dataGeneration() == generation) {
      if (entries_.size() >= kMaxEntries) entries_.clear();
      entries_.emplace(std::string(key), value);
    }
    return value;
  }

 private:
  static constexpr std::size_t kMaxEntries = 256;

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };

  std::uint64_t generation_ = UINT64_MAX;
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> entries_;
};

// A memo key of several query arguments: each text is written after its length and each
// number is ended by ';', so no two argument lists give the same key.
inline void appendMemoKey(std::string& key, std::string_view text) {
  key += std::to_string(text.size());
  key += ':';
  key += text;
}
inline void appendMemoKey(std::string& key, std::int64_t number) {
  key += std::to_string(number);
  key += ';';
}
inline void appendMemoKey(std::string& key, const std::vector<std::string>& texts) {
  appendMemoKey(key, static_cast<std::int64_t>(texts.size()));
  for (const std::string& text : texts) appendMemoKey(key, std::string_view(text));
}
template <class... Parts>
std::string memoKey(const Parts&... parts) {
  std::string key;
  (appendMemoKey(key, parts), ...);
  return key;
}

}  // namespace pelmo::dao
