// The engine's trace log: buffers trace lines in memory and, at each flush, writes them to
// the trace database in one batch and cuts the stored log back to its newest lines; hands
// the unsent lines to the upload and marks those the server acknowledged.
//
// The switch is the preference `useTraceLog` (off on a fresh installation and whenever the
// preferences are not loaded). While it is on, a periodic flush (every 30 s unless a test
// shortens it) runs on the engine loop; switching off stops it, drops the buffer and empties
// the table, except for the evidence `keep` stored that has not been uploaded yet. Lines are buffered only once a terminal id is known, with secret values masked
// and cut to 1024 characters; the buffer keeps only the newest 1000 lines, so a terminal
// whose trace database is missing or refuses writes does not grow without bound (one warning
// each time lines start being dropped; a successful flush re-arms it).
//
// Every operation that reaches the trace database takes it from `traceDatabaseSlot` and
// throws DatabaseNotOpen while the slot is empty; database errors reach the caller (the
// periodic flush reports them on the console and retries at its next tick). A failed flush
// keeps the buffer. Engine thread only (the flush timer lives on the engine loop).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Database/Entity/TraceLog.h"

namespace pelmo {

class TraceBL {
 public:
  static constexpr std::size_t kMaxLogLength = 1024;
  static constexpr std::int64_t kPruneAbove = 1000;
  static constexpr std::int64_t kKeepAfterPrune = 900;
  static constexpr std::size_t kMaxBuffered = 1000;
  static constexpr std::chrono::milliseconds kFlushInterval = std::chrono::seconds(30);

  static TraceBL& instance();

  TraceBL() = default;
  ~TraceBL();
  TraceBL(const TraceBL&) = delete;
  TraceBL& operator=(const TraceBL&) = delete;

  // Store and terminal ids written into every line; nothing is buffered without a
  // terminal id. Starts the flush timer while the switch is on.
  void setPosInfo(std::optional<std::string> storeId, std::optional<std::string> terminalId);
  // Without a value: the switch (false while the preferences are not loaded). With one:
  // switches (off drops the buffer and every stored line but the kept evidence not yet
  // uploaded), stores the preference and answers the value.
  bool use(std::optional<bool> useLog = std::nullopt);

  // Buffers "[level][tag]message" ("[level]tag" without a message), secrets masked, cut to
  // its first 1024 characters, stamped with the current local time. Never throws.
  void log(std::string_view level, std::optional<std::string_view> tag,
           std::optional<std::string_view> message) noexcept;

  // Stores one line at once, whatever the switch and the terminal id: evidence that must
  // reach the back office even where trace logging is off, so switching off leaves it until
  // it is uploaded. Masked and cut as `log` does. `tag` names the keeper, one of
  // `keeperTags` (std::invalid_argument otherwise): the stored line is known by it.
  void keep(std::string_view level, std::string_view tag, std::string_view message);
  static const std::vector<std::string_view>& keeperTags();
  // Whether a stored line is evidence `keep` stored.
  static bool isKept(const entity::TraceLog& line);
  // Whether a stored line holds the text.
  bool holds(const std::string& text);

  // Writes the lines buffered now in one batch, removes exactly those, then prunes.
  void saveLogs();
  // Keeps the newest lines: above 1000 stored, the oldest are deleted down to 900. Kept
  // evidence not yet uploaded is never deleted here (it still counts toward the 900).
  void deleteOld();
  void deleteAll();

  std::vector<entity::TraceLog> getNotSynced();
  // Marks an acknowledged line as sent. The line is matched on what was sent, not on its
  // id alone: ids restart once the table has been emptied, so a late acknowledgement must
  // not mark a newer line that reuses the id.
  void setSynced(const entity::TraceLog& sent);

  const std::vector<entity::TraceLog>& buffer() const { return buffer_; }
  bool timerRunning() const { return timer_ != nullptr; }
  // The flush period of timers started from now on (tests shorten it).
  void setFlushInterval(std::chrono::milliseconds interval) { interval_ = interval; }

  // Every JSON value that follows a secret key becomes "key":"********": texts (escaped
  // quotes included), numbers, literals, maps and lists alike, in plain JSON and in JSON
  // inside a text. Secret keys are the named ones and any the call log counts as secret.
  static std::string _filter(std::string_view text);
  static std::string _maskPassword(std::string_view text, std::string_view key);
  static const std::vector<std::string_view>& secretKeys();

 private:
  struct Timer;
  void _startTimer();
  void _stopTimer();
  entity::TraceLog _entry(std::string_view level, std::optional<std::string_view> tag,
                          std::optional<std::string_view> message) const;

  std::optional<std::string> storeId_;
  std::optional<std::string> terminalId_;
  std::vector<entity::TraceLog> buffer_;
  bool droppingWarned_ = false;
  std::shared_ptr<Timer> timer_;
  std::chrono::milliseconds interval_ = kFlushInterval;
};

}  // namespace pelmo
