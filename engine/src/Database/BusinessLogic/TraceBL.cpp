#include "Database/BusinessLogic/TraceBL.h"

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <set>

#include "Database/Dao/TraceLogDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Sqlite/Connection.h"
#include "Database/TraceDatabase.h"
#include "Engine.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "pelmo/CallLog.h"

namespace pelmo {

namespace {

constexpr std::string_view kTag = "TraceBL";
constexpr std::string_view kMask = "********";

// The first `count` characters of a UTF-8 text, never splitting a character.
std::string firstCharacters(std::string text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen++ == count) {
      text.resize(i);
      break;
    }
  }
  return text;
}

dao::TraceLogDao& traceLogDao() {
  return traceDatabaseSlot.get().traceLogDao();
}

std::size_t backslashesBefore(std::string_view text, std::size_t at) {
  std::size_t count = 0;
  while (at > count && text[at - count - 1] == '\\') ++count;
  return count;
}

// Whether the quote at `at` closes a text quoted at `level` (0: plain JSON, 1: JSON inside
// a JSON text, where the quotes themselves are escaped).
bool closesText(std::string_view text, std::size_t at, int level) {
  std::size_t before = backslashesBefore(text, at);
  return level == 0 ? before % 2 == 0 : before == 1;
}

// The end (one past) of the text value that starts after its opening quote at `from`.
std::size_t endOfText(std::string_view text, std::size_t from, int level) {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (text[at] == '"' && closesText(text, at, level)) return at + 1;
  }
  return text.size();
}

// The end (one past) of the JSON value starting at `from`.
std::size_t endOfValue(std::string_view text, std::size_t from, int level) {
  if (from >= text.size()) return from;
  char first = text[from];
  if (level == 1 && first == '\\' && from + 1 < text.size() && text[from + 1] == '"') {
    return endOfText(text, from + 2, 1);
  }
  if (first == '"') return endOfText(text, from + 1, 0);
  if (first == '{' || first == '[') {
    int depth = 0;
    for (std::size_t at = from; at < text.size(); ++at) {
      char c = text[at];
      if (c == '"') {
        at = endOfText(text, at + 1, level == 1 && backslashesBefore(text, at) == 1 ? 1 : 0) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return at + 1;
      }
    }
    return text.size();
  }
  std::size_t at = from;
  while (at < text.size() &&
         std::string_view(",}] \t\r\n\\").find(text[at]) == std::string_view::npos)
    ++at;
  return at;
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
    ++at;
  return at;
}

}  // namespace

// The periodic flush: one coroutine per started timer, ended by `stopped` (set at once from
// any thread) and a cancel run on the engine loop.
struct TraceBL::Timer {
  explicit Timer(asio::any_io_executor executor) : timer(std::move(executor)) {}
  asio::steady_timer timer;
  std::atomic<bool> stopped{false};

  static asio::awaitable<void> run(std::shared_ptr<Timer> self, TraceBL* trace,
                                   std::chrono::milliseconds interval) {
    while (!self->stopped) {
      self->timer.expires_after(interval);
      // The error comes back as a code, not an exception: a cancel can complete while the
      // process exits, when building an exception's text would touch destroyed statics.
      asio::error_code cancelled;
      co_await self->timer.async_wait(asio::redirect_error(asio::use_awaitable, cancelled));
      if (cancelled) co_return;
      if (self->stopped) co_return;
      try {
        trace->saveLogs();
      } catch (const std::exception& error) {
        Log::e(kTag, std::string("Trace flush failed: ") + error.what());
      }
    }
  }
};

TraceBL& TraceBL::instance() {
  static auto* trace = new TraceBL();
  return *trace;
}

TraceBL::~TraceBL() {
  _stopTimer();
}

const std::vector<std::string_view>& TraceBL::secretKeys() {
  static const std::vector<std::string_view> keys = {
      "password", "loginPassword", "pin", "token", "kiosk.adminPin", "PW", "CLIENT_SECRET"};
  return keys;
}

std::string TraceBL::_maskPassword(std::string_view text, std::string_view key) {
  std::string out;
  std::size_t copied = 0;
  std::size_t at = 0;
  while ((at = text.find(key, at)) != std::string_view::npos) {
    std::size_t keyEnd = at + key.size();
    // The key must stand in quotes, plain ("key") or escaped inside a text (\"key\").
    int level = -1;
    std::size_t keyStart = at;
    if (at >= 2 && text.substr(at - 2, 2) == "\\\"" && text.substr(keyEnd, 2) == "\\\"") {
      level = 1;
      keyStart = at - 2;
      keyEnd += 2;
    } else if (at >= 1 && text[at - 1] == '"' && keyEnd < text.size() && text[keyEnd] == '"' &&
               backslashesBefore(text, at - 1) % 2 == 0) {
      level = 0;
      keyStart = at - 1;
      keyEnd += 1;
    }
    std::size_t colon = level < 0 ? text.size() : skipSpace(text, keyEnd);
    if (colon >= text.size() || text[colon] != ':') {
      at += key.size();
      continue;
    }
    std::size_t valueStart = skipSpace(text, colon + 1);
    std::size_t valueEnd = endOfValue(text, valueStart, level);
    if (valueEnd == valueStart) {
      at = valueStart;
      continue;
    }
    const std::string_view quote = level == 1 ? "\\\"" : "\"";
    out.append(text.substr(copied, keyStart - copied));
    out.append(quote).append(key).append(quote).append(":");
    out.append(quote).append(kMask).append(quote);
    copied = at = valueEnd;
  }
  out.append(text.substr(copied));
  return out;
}

std::string TraceBL::_filter(std::string_view text) {
  // The named keys, and every other quoted key before a colon that the call log counts as a
  // secret ("newPassword", "CLIENT_SECRET", "cardNo", ...), so both logs hide the same values.
  std::set<std::string, std::less<>> keys(secretKeys().begin(), secretKeys().end());
  for (std::size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at + 1)) {
    const int level = at > 0 && text[at - 1] == '\\' ? 1 : 0;
    const std::size_t end = endOfText(text, at + 1, level);
    const std::size_t close = end - 1 - static_cast<std::size_t>(level);
    if (end > text.size() || close <= at) break;
    std::string_view key = text.substr(at + 1, close - at - 1);
    const std::size_t colon = skipSpace(text, end);
    if (colon < text.size() && text[colon] == ':' && !keys.contains(key) &&
        CallLog::isSecretKey(key))
      keys.emplace(key);
    at = end - 1;
  }
  std::string masked(text);
  for (const auto& key : keys) masked = _maskPassword(masked, key);
  return masked;
}

void TraceBL::_startTimer() {
  if (timer_) return;
  auto executor = Engine::instance().executor();
  timer_ = std::make_shared<Timer>(executor);
  asio::co_spawn(executor, Timer::run(timer_, this, interval_), asio::detached);
}

void TraceBL::_stopTimer() {
  if (!timer_) return;
  auto timer = std::move(timer_);
  timer->stopped = true;
  asio::post(Engine::instance().executor(), [timer] { timer->timer.cancel(); });
}

void TraceBL::setPosInfo(std::optional<std::string> storeId,
                         std::optional<std::string> terminalId) {
  storeId_ = std::move(storeId);
  terminalId_ = std::move(terminalId);
  if (use()) _startTimer();
}

bool TraceBL::use(std::optional<bool> useLog) {
  auto& prefs = MyPrefs::instance();
  if (!useLog) return prefs.isInit() && prefs.useTraceLog();
  Log::d(kTag, "Trace logging enabled: " + std::string(*useLog ? "true" : "false"));
  if (*useLog) {
    _startTimer();
  } else {
    _stopTimer();
    buffer_.clear();
    droppingWarned_ = false;
    // Without a trace database there is no stored line to drop. Kept evidence stays until
    // the upload has it: it was stored for the back office whatever the switch says.
    if (traceDatabaseSlot.hasValue()) {
      auto& dao = traceLogDao();
      std::vector<entity::TraceLog> dropped = dao.findAll();
      std::erase_if(dropped, [](const entity::TraceLog& line) {
        return isKept(line) && !line.synchronizedYn.value_or(false);
      });
      dao.deleteAll(dropped);
    }
  }
  if (!prefs.setUseTraceLog(*useLog)) {
    throw std::runtime_error("The trace-log switch could not be stored");
  }
  return *useLog;
}

entity::TraceLog TraceBL::_entry(std::string_view level, std::optional<std::string_view> tag,
                                 std::optional<std::string_view> message) const {
  std::string text = "[" + std::string(level) + "]";
  if (tag) text += message ? "[" + std::string(*tag) + "]" : _filter(*tag);
  if (message) text += _filter(*message);
  entity::TraceLog entry;
  entry.log = firstCharacters(std::move(text), kMaxLogLength);
  entry.storeId = storeId_;
  entry.storeTerminalId = terminalId_;
  entry.lastRevisionDatetime = CommonUtil::convertDateForm1(Clock::current().now());
  entry.synchronizedYn = false;
  return entry;
}

const std::vector<std::string_view>& TraceBL::keeperTags() {
  static const std::vector<std::string_view> tags = {"InterruptedPayment"};
  return tags;
}

bool TraceBL::isKept(const entity::TraceLog& line) {
  if (!line.log) return false;
  const std::string_view text = *line.log;
  // "[level][tag]message"
  const std::size_t tagStart = text.find("][");
  if (!text.starts_with("[") || tagStart == std::string_view::npos) return false;
  const std::string_view rest = text.substr(tagStart + 2);
  for (std::string_view tag : keeperTags())
    if (rest.starts_with(tag) && rest.substr(tag.size()).starts_with("]")) return true;
  return false;
}

void TraceBL::keep(std::string_view level, std::string_view tag, std::string_view message) {
  if (std::find(keeperTags().begin(), keeperTags().end(), tag) == keeperTags().end())
    throw std::invalid_argument("Not a keeper of trace evidence: " + std::string(tag));
  const std::vector<entity::TraceLog> line{_entry(level, tag, message)};
  traceLogDao().insertAll(line);
}

bool TraceBL::holds(const std::string& text) {
  auto statement =
      traceDatabaseSlot.get().database().prepare("SELECT 1 FROM SY1_TRACE_LOG WHERE instr(LOG, ?1) > 0");
  statement->bindText(1, text);
  return statement->step();
}

void TraceBL::log(std::string_view level, std::optional<std::string_view> tag,
                  std::optional<std::string_view> message) noexcept {
  try {
    if (!use() || !terminalId_ || terminalId_->empty()) return;
    entity::TraceLog entry = _entry(level, tag, message);
    // Lines pile up while nothing is written (no trace database, or one whose writes fail);
    // the stored log keeps only its newest lines anyway, so the oldest go first.
    if (buffer_.size() >= kMaxBuffered) {
      buffer_.erase(buffer_.begin(),
                    buffer_.begin() +
                        static_cast<std::ptrdiff_t>(buffer_.size() + 1 - kMaxBuffered));
      if (!droppingWarned_) {
        droppingWarned_ = true;
        Log::w(kTag, "Trace lines are not being stored: the oldest buffered lines are dropped");
      }
    }
    buffer_.push_back(std::move(entry));
  } catch (const std::exception& e) {
    Log::e(kTag, e.what());
  } catch (...) {
    Log::e(kTag, "unknown error while buffering a trace line");
  }
}

void TraceBL::saveLogs() {
  if (!use() || buffer_.empty()) return;
  // Lines logged while the batch is written stay for the next flush.
  const std::size_t taken = buffer_.size();
  std::vector<entity::TraceLog> batch(buffer_.begin(), buffer_.begin() + taken);
  traceLogDao().insertAll(batch);
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(taken));
  droppingWarned_ = false;
  deleteOld();
}

void TraceBL::deleteOld() {
  auto& dao = traceLogDao();
  std::int64_t count = dao.count().value_or(entity::TraceLogCount{}).count.value_or(0);
  if (count <= kPruneAbove) return;
  const std::int64_t excess = count - kKeepAfterPrune;
  // The oldest ordinary lines go; evidence `keep` stored stays until it has been uploaded,
  // however many lines come after it. Each pass looks at as many more of the oldest lines as
  // evidence took the place of.
  std::vector<entity::TraceLog> dropped;
  for (std::int64_t look = excess;;) {
    const std::vector<entity::TraceLog> oldest = dao.findAllOld(look);
    dropped.clear();
    for (const entity::TraceLog& line : oldest) {
      if (isKept(line) && !line.synchronizedYn.value_or(false)) continue;
      dropped.push_back(line);
      if (static_cast<std::int64_t>(dropped.size()) == excess) break;
    }
    if (static_cast<std::int64_t>(dropped.size()) == excess ||
        static_cast<std::int64_t>(oldest.size()) < look)
      break;
    look += excess - static_cast<std::int64_t>(dropped.size());
  }
  Log::d(kTag, "Delete old trace logs: " + std::to_string(dropped.size()));
  dao.deleteAll(dropped);
}

void TraceBL::deleteAll() {
  auto& dao = traceLogDao();
  dao.deleteAll(dao.findAll());
}

std::vector<entity::TraceLog> TraceBL::getNotSynced() {
  return traceLogDao().findNotSynced();
}

void TraceBL::setSynced(const entity::TraceLog& sent) {
  if (!sent.id) return;
  auto& dao = traceLogDao();
  auto stored = dao.findById(*sent.id);
  if (!stored || stored->lastRevisionDatetime != sent.lastRevisionDatetime ||
      stored->log != sent.log)
    return;
  stored->synchronizedYn = true;
  dao.updateOne(*stored);
}

}  // namespace pelmo
