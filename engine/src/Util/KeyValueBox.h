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
// `putLater` is for a value no later step waits to find on disk: the memory changes at
// once and the file is written on a background thread, still whole and flushed, in the
// order of the box's writes (every later write or removal of the box waits for it first).
// A failed background write is logged and the next put rewrites the file. Its future
// tells a step that must not start before the values are on disk when they are there.
//
// Reading a key whose stored value has another type throws `TypeError`. Not
// thread-safe: one owner thread (the engine's).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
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
  // Waits for a background write still running.
  ~KeyValueBox();
  KeyValueBox(const KeyValueBox&) = delete;
  KeyValueBox& operator=(const KeyValueBox&) = delete;

  const std::string& name() const { return name_; }
  bool contains(const std::string& key) const { return entries_.count(key) != 0; }
  // True when the file could not be read at open: nothing is written this run.
  bool readOnly() const { return readOnly_; }

  // None when the key is absent; TypeError when it holds another type.
  std::optional<std::string> getText(const std::string& key) const;
  std::optional<std::int64_t> getInteger(const std::string& key) const;
  std::optional<bool> getFlag(const std::string& key) const;
  std::optional<LocalDateTime> getDateTime(const std::string& key) const;
  // The value whatever its type; none when the key is absent.
  std::optional<Value> getValue(const std::string& key) const;
  // A value as the box's file holds it (JSON text).
  static std::string storedText(const Value& value);

  // Stores in memory, then writes the file; false (and a logged error) when the write
  // failed; false, storing nothing, while the box is read-only.
  bool put(const std::string& key, Value value);
  // Several keys in one write of the file.
  bool put(std::map<std::string, Value> values);
  bool remove(const std::string& key);
  // Stores in memory and queues the write of the file. The future turns true once the
  // file holds the values (at once when it already did), false when that write failed;
  // while read-only nothing is stored and it is false at once.
  std::shared_future<bool> putLater(std::map<std::string, Value> values);
  // Waits until the box's background writes have reached the file (or failed).
  void settle();

 private:
  template <typename T>
  std::optional<T> get(const std::string& key, const char* typeName) const;
  void load();
  bool save();
  bool holds(const std::string& key, const Value& value) const;
  bool unchanged(const std::map<std::string, Value>& values) const;
  std::string content() const;
  // Settles the background writes and takes over a failure among them as unsaved.
  void catchUp();

  struct Background {
    std::mutex mutex;
    std::condition_variable idle;
    int pending = 0;
    bool failed = false;
  };

  std::filesystem::path path_;
  std::string name_;
  std::map<std::string, Value> entries_;
  bool readOnly_ = false;
  // The memory holds changes the file missed (a failed save): the next put writes.
  bool unsaved_ = false;
  std::shared_ptr<Background> background_ = std::make_shared<Background>();
};

}  // namespace pelmo
