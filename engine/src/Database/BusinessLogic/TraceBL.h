// The engine's trace log: buffers trace entries in memory and, at each flush, writes them to
// the trace database in one batch and cuts the stored log back to its newest entries; hands
// the unsent entries to the upload and marks those the server acknowledged.
//
// Every operation that reaches the trace database takes it from `traceDatabaseSlot` and
// throws DatabaseNotOpen while the slot is empty; database errors reach the caller. A failed
// flush keeps the buffer, so the next flush retries instead of losing the entries. The
// periodic flush and the trace-logging preference belong to the engine's start-up, which
// calls `use` and `saveLogs`. Engine thread only.
#pragma once

#include <cstdint>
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

  static TraceBL& instance();

  // Store and terminal ids written into every entry; nothing is buffered without a
  // terminal id.
  void setPosInfo(std::optional<std::string> storeId, std::optional<std::string> terminalId);
  // Switches trace logging; switching it off drops the buffer and every stored entry.
  void use(bool on);
  bool enabled() const { return enabled_; }

  // Buffers "[level][tag]message" (or "[level][tag]" without a message), cut to its first
  // 1024 characters, stamped with the current local time. Never throws.
  void log(std::string_view level, std::optional<std::string_view> tag,
           std::optional<std::string_view> message) noexcept;

  // Writes the buffer in one batch, empties it, then prunes.
  void saveLogs();
  // Keeps the newest entries: above 1000 stored, the oldest are deleted down to 900.
  void deleteOld();
  void deleteAll();

  std::vector<entity::TraceLog> getNotSynced();
  // Marks an acknowledged entry as sent. The entry is matched on what was sent, not on its
  // id alone: ids restart once the table has been emptied, so a late acknowledgement must
  // not mark a newer entry that reuses the id.
  void setSynced(const entity::TraceLog& sent);

  const std::vector<entity::TraceLog>& buffer() const { return buffer_; }

 private:
  bool enabled_ = false;
  std::optional<std::string> storeId_;
  std::optional<std::string> terminalId_;
  std::vector<entity::TraceLog> buffer_;
};

}  // namespace pelmo
