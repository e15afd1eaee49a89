// The link library's log writer: daily text files configured by an INI file.
//
// `CLogWriter` owns its settings (read once by `Init`) and appends each line to the daily
// file "<base>_yyyymmdd.LOG" in its folder, kept open between lines while the path still
// names it; a file that grows past 2 MiB is renamed to "<base>yyyymmdd_hhmmss.LOG". With `LOG_WIN` = 1
// lines go to a trace window instead of files. Logging never fails the caller: a
// missing or unwritable folder, a failed move or a missing window drops the line.
// A writer that was never initialised writes nothing. The writer creates no folder.
//
// Thread-safe: the caller's thread and the receive thread may log at the same time.
// Callers mask secret telegram fields before formatting a line (TelegramMask.h).
//
// The process-wide writer behind `LogInit` / `LogPrintf` reads its INI file from
// `DefaultLogFolder()`; tests use their own `CLogWriter` on a temporary folder.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "Common/Port/FileOps.h"
#include "Common/Port/LocalClock.h"

namespace vst {

struct LogSettings {
  int level = 1;          // LOG_LEVEL: read, but every line is written whatever its level
  int window = 0;         // LOG_WIN: 1 sends lines to the trace window only
  int keepDays = -1;      // LOG_DATE: files older than this many days are purged at load
  std::string folder;     // with a trailing separator; empty while no file is written
  std::string baseName;   // the module name
  std::string extension;  // ".LOG"
};

class CLogWriter {
 public:
  static constexpr std::size_t kMaxLine = 8192;
  static constexpr std::size_t kShortMessage = 100;
  static constexpr std::uint64_t kRollOverSize = 2u * 1024u * 1024u;

  explicit CLogWriter(port::LocalClock clock = port::LocalNow);

  // Reads "<folder><moduleName>.INI" (section LOCAL_LOG) and runs the purge when
  // LOG_DATE is above 0. `folder` may lack its trailing separator.
  void Init(std::string_view moduleName, std::string_view folder);

  void Printf(int level, const char* sourceFile, int line, const char* method, const char* format,
              ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 6, 7)))
#endif
      ;
  void VPrintf(int level, const char* sourceFile, int line, const char* method, const char* format,
               va_list args);
  void WriteLine(int level, const char* sourceFile, int line, const char* method,
                 std::string_view message);

  void PurgeOld();
  // Deletes the file when the date after the base name, plus the days to keep, lies
  // before `today` (a `DayNumber`). Names without a valid date are left alone.
  void PurgeFile(int today, const std::string& fileName, std::size_t baseNameLength);

  LogSettings Settings() const;
  std::string DailyFilePath(const port::LocalDateTime& t) const;
  std::string RolledFilePath(const port::LocalDateTime& t) const;

 private:
  // Builds the line (without its line end) into `out`, reusing its storage.
  void FormatLine(std::string& out, int level, const char* sourceFile, int line,
                  const char* method, std::string_view message, const port::LocalDateTime& t);

  port::LocalClock m_clock;
  mutable std::mutex m_mutex;
  LogSettings m_settings;
  std::string m_prevMethod;
  std::string m_line;  // the line being written, kept for its storage
  // The daily file's path for the day it was last worked out for; cleared by `Init`.
  std::string m_dailyPath;
  int m_dailyYear = 0;
  int m_dailyMonth = 0;
  int m_dailyDay = 0;
  port::AppendingFile m_file;
};

// The day count of a Gregorian date; 1 January of year 1 is day 1. Month 1..12.
int DayNumber(int year, int month, int day);

// The folder of the INI file and the daily files: "C:\Vestran_log\" on Windows; the
// environment variable VSTSNDRCV_LOG_DIR overrides it (tests point it at a temporary
// folder when they load the library).
std::string DefaultLogFolder();

CLogWriter& ProcessLogWriter();
void LogInit(const char* moduleName);
void LogPrintf(int level, const char* sourceFile, int line, const char* method, const char* format,
               ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;
void LogWriteLine(int level, const char* sourceFile, int line, const char* method,
                  std::string_view message);

}  // namespace vst

// Logs through the process-wide writer with the calling source file and line.
#define VST_LOG(level, method, ...) \
  ::vst::LogPrintf((level), __FILE__, __LINE__, (method), __VA_ARGS__)
