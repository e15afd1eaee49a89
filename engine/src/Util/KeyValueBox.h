// A small persistent box of typed key/value pairs: texts, integers, flags and
// date-times, kept in memory and mirrored to one JSON file ("<name>.json") in the
// folder given at open.
//
// Every change is written through at once with `AtomicFile` (owner-only, flushed,
// renamed into place), so a value the caller was told is stored survives a crash; putting
// the value a key already holds writes nothing, unless an earlier save failed. A
// failed write is logged and reported by the return value; the memory keeps the new
// value. A file that cannot be read as a box is moved aside as "<name>.json.corrupt"
// (logged) and the box starts empty, so nothing is silently overwritten. A file that
// exists but cannot be opened or read (no permission, an I/O error) is left alone: the
// box stays empty and read-only for the run, says so in one log line, and every `put`
// and `remove` answers false without writing, so the file's keys are never replaced.
//
// Reading a key whose stored value has another type throws `TypeError`. Not
// thread-safe: one owner thread (the engine's).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "Util/Clock.h"

namespace pelmo {

class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KeyValueBox {
 public:
  using Value = std::variant<std::string, std::int64_t, bool, LocalDateTime>;

  // Opens (or creates, on first write) the box `name` in `folder`, creating the folder.
  KeyValueBox(std::filesystem::path folder, std::string name);

  const std::string& name() const { return name_; }
  bool contains(const std::string& key) const { return entries_.count(key) != 0; }
  // True when the file could not be read at open: nothing is written this run.
  bool readOnly() const { return readOnly_; }

  // None when the key is absent; TypeError when it holds another type.
  std::optional<std::string> getText(const std::string& key) const;
  std::optional<std::int64_t> getInteger(const std::string& key) const;
  std::optional<bool> getFlag(const std::string& key) const;
  std::optional<LocalDateTime> getDateTime(const std::string& key) const;

  // Stores in memory, then writes the file; false (and a logged error) when the write
  // failed; false, storing nothing, while the box is read-only.
  bool put(const std::string& key, Value value);
  // Several keys in one write of the file.
  bool put(std::map<std::string, Value> values);
  bool remove(const std::string& key);

 private:
  template <typename T>
  std::optional<T> get(const std::string& key, const char* typeName) const;
  void load();
  bool save();
  bool holds(const std::string& key, const Value& value) const;

  std::filesystem::path path_;
  std::string name_;
  std::map<std::string, Value> entries_;
  bool readOnly_ = false;
  // The memory holds changes the file missed (a failed save): the next put writes.
  bool unsaved_ = false;
};

}  // namespace pelmo
