/*
 * Builds each line as level letter, colon, bracketed tag and message. Texts longer than
 * kPieceLength bytes are cut into pieces, and each piece goes to the current sink, or to standard
 * error when the sink is empty. One mutex guards both replacing the sink and writing a line.
 */
#include "Util/Log.h"

#include <algorithm>

#include <cstdio>
#include <mutex>
#include <string>

namespace pelmo {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

Log::Sink& currentSink() {
  static Log::Sink sink;
  return sink;
}

void writeLine(std::string_view line) {
  std::lock_guard lock(sinkMutex());
  if (auto& sink = currentSink()) {
    sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

void print(char level, std::string_view tag, std::string_view message) {
  std::string text;
  // The 4 extra bytes are the level letter, ':', '[' and ']'.
  text.reserve(tag.size() + message.size() + 4);
  text += level;
  text += ":[";
  text += tag;
  text += ']';
  text += message;
  Log::logPrint(text);
}

}  // namespace

void Log::d(std::string_view tag, std::string_view message) {
  print('D', tag, message);
}
void Log::i(std::string_view tag, std::string_view message) {
  print('I', tag, message);
}
void Log::w(std::string_view tag, std::string_view message) {
  print('W', tag, message);
}
void Log::e(std::string_view tag, std::string_view message) {
  print('E', tag, message);
}

void Log::logPrint(std::string_view text) {
  if (text.size() <= kPieceLength) {
    writeLine(text);
    return;
  }
  // Pieces end between characters, so a long line of Korean names stays readable UTF-8.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(at + kPieceLength, text.size());
    // Lengths are in bytes. The loop steps back over UTF-8 continuation bytes (10xxxxxx) so a cut
    // lands before a lead byte, and end > at + 1 keeps every piece at least one byte long. E.g.
    // with 899 ASCII bytes and then a three-byte character, byte 900 is a continuation byte, so
    // end moves back to 899.
    while (end < text.size() && end > at + 1 &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      --end;
    writeLine(text.substr(at, end - at));
    at = end;
  }
}

Log::Sink Log::setSink(Sink sink) {
  std::lock_guard lock(sinkMutex());
  Sink old = std::move(currentSink());
  currentSink() = std::move(sink);
  return old;
}

}  // namespace pelmo
