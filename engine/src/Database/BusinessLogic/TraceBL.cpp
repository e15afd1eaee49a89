#include "Database/BusinessLogic/TraceBL.h"

#include "Database/Dao/TraceLogDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/TraceDatabase.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"

namespace pelmo {

namespace {

constexpr std::string_view kTag = "TraceBL";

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

}  // namespace

TraceBL& TraceBL::instance() {
  static TraceBL trace;
  return trace;
}

void TraceBL::setPosInfo(std::optional<std::string> storeId,
                         std::optional<std::string> terminalId) {
  storeId_ = std::move(storeId);
  terminalId_ = std::move(terminalId);
}

void TraceBL::use(bool on) {
  Log::d(kTag, "Trace logging enabled: " + std::string(on ? "true" : "false"));
  enabled_ = on;
  if (!on) {
    buffer_.clear();
    deleteAll();
  }
}

void TraceBL::log(std::string_view level, std::optional<std::string_view> tag,
                  std::optional<std::string_view> message) noexcept {
  if (!enabled_ || !terminalId_ || terminalId_->empty()) return;
  try {
    std::string text = "[" + std::string(level) + "]";
    text += "[" + std::string(tag.value_or("")) + "]";
    if (message) text += *message;
    entity::TraceLog entry;
    entry.log = firstCharacters(std::move(text), kMaxLogLength);
    entry.storeId = storeId_;
    entry.storeTerminalId = terminalId_;
    entry.lastRevisionDatetime = CommonUtil::convertDateForm1(Clock::current().now());
    entry.synchronizedYn = false;
    buffer_.push_back(std::move(entry));
  } catch (const std::exception& e) {
    Log::e(kTag, e.what());
  }
}

void TraceBL::saveLogs() {
  if (!enabled_ || buffer_.empty()) return;
  traceLogDao().insertAll(buffer_);
  buffer_.clear();
  deleteOld();
}

void TraceBL::deleteOld() {
  auto& dao = traceLogDao();
  std::int64_t count = dao.count().value_or(entity::TraceLogCount{}).count.value_or(0);
  if (count <= kPruneAbove) return;
  std::int64_t excess = count - kKeepAfterPrune;
  Log::d(kTag, "Delete old trace logs: " + std::to_string(excess));
  dao.deleteAll(dao.findAllOld(excess));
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
