/*
 * Tests of how TLog routes entries. Capture swaps in recording sinks for both the console log and
 * the trace log, and each test checks what reaches them: which levels the trace switch lets
 * through, the lines an error with a cause produces, and that a throwing trace sink never reaches
 * the caller.
 */
#include "Util/TLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Util/Log.h"

namespace pelmo {
namespace {

// Records console lines and trace entries as "level|tag|message" text. Its destructor puts both
// previous sinks back and turns the trace switch off, so one test's state does not reach the next.
struct Capture {
  Capture() {
    oldLog = Log::setSink([this](std::string_view line) { console.emplace_back(line); });
    oldTrace = TLog::setTraceSink([this](std::string_view level, std::string_view tag,
                                         std::string_view message) {
      entries.push_back(std::string(level) + "|" + std::string(tag) + "|" + std::string(message));
    });
  }
  ~Capture() {
    Log::setSink(std::move(oldLog));
    TLog::setTraceSink(std::move(oldTrace));
    TLog::enable(false);
  }
  std::vector<std::string> console, entries;
  Log::Sink oldLog;
  TLog::TraceSink oldTrace;
};

TEST(TLog, SwitchGatesDebugAndWarnOnly) {
  Capture cap;
  TLog::enable(false);
  // The switch is off: d and w go only to the console, while dd and e still reach the trace sink.
  TLog::d("A", "d");
  TLog::w("A", "w");
  TLog::dd("A", "dd");
  TLog::e("A", "e");
  EXPECT_EQ(cap.entries, (std::vector<std::string>{"DEBUG|A|dd", "ERR|A|e"}));

  cap.entries.clear();
  TLog::enable(true);
  TLog::d("A", "d");
  TLog::w("A", "w");
  EXPECT_EQ(cap.entries, (std::vector<std::string>{"DEBUG|A|d", "WARN|A|w"}));
}

TEST(TLog, ErrorWithCauseGivesTwoLinesAndTwoEntries) {
  Capture cap;
  TLog::e("Tag", "failed", "cause");
  // The cause becomes a second console line and a second trace entry at level EXCEPTION, under the
  // same tag.
  EXPECT_EQ(cap.console, (std::vector<std::string>{"E:[Tag]failed", "E:[Tag]cause"}));
  EXPECT_EQ(cap.entries, (std::vector<std::string>{"ERR|Tag|failed", "EXCEPTION|Tag|cause"}));
}

TEST(TLog, PingEnableOnlyLogs) {
  Capture cap;
  TLog::enable(true);
  TLog::pingEnable(false);
  EXPECT_TRUE(TLog::enabled());
  // pingEnable only writes a debug line under its own tag and leaves the trace switch on.
  EXPECT_EQ(cap.console.back(), "D:[TLog]TLog Ping disable");
}

TEST(TLog, ThrowingSinkDropsTheEntryAndNeverThrows) {
  Capture cap;
  TLog::setTraceSink([](std::string_view, std::string_view, std::string_view) {
    throw std::runtime_error("trace database closed");
  });
  EXPECT_NO_THROW(TLog::dd("A", "x"));
  // The failure is reported on the console under the tag TraceBL with the exception's text, not
  // under the caller's tag.
  EXPECT_EQ(cap.console.back(), "E:[TraceBL]trace database closed");
}

}  // namespace
}  // namespace pelmo
