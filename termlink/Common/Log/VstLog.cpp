/*
 * Formats log lines and appends them to per-day files, or sends them to a trace window, for one
 * module. Init reads the module's INI file and, under the mutex, resets the settings and the
 * cached daily path; it then purges old files outside the mutex. WriteLine reads the clock, then
 * under the mutex builds the line into the reused m_line with FormatLine. It works out the daily
 * path again only when the date changes, appends the line, and renames the file once it passes the
 * roll-over size. Printf and VPrintf format into a fixed buffer before WriteLine, and the free
 * functions route everything to one process-wide writer.
 */
#include "VstLog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Common/Port/FileOps.h"
#include "Common/Port/IniFile.h"
#include "Common/Port/TraceWindow.h"

namespace vst {
namespace {

// Method names are cut to this many characters before they become the carried-over method.
constexpr std::size_t kMaxMethod = 32;

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Adds the platform separator unless the folder already ends in either slash. An empty folder
// stays empty, and that later makes WriteLine write no file.
std::string WithSeparator(std::string_view folder) {
  std::string f(folder);
  if (!f.empty() && f.back() != '/' && f.back() != '\\') f.push_back(kSeparator);
  return f;
}

// Gregorian rule: 2024 and 2000 are leap years, 2100 is not.
bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Keeps what follows the last separator of either kind, so "C:/mixed\\path/Telegram.cpp" gives
// "Telegram.cpp". A null pointer gives an empty name.
std::string_view SourcePart(const char* sourceFile) {
  std::string_view s = sourceFile == nullptr ? "" : sourceFile;
  const auto cut = s.find_last_of("\\/");
  return cut == std::string_view::npos ? s : s.substr(cut + 1);
}

// The columns of the short form: the source file and the method, right-justified.
constexpr std::size_t kNameColumn = 23;

// The most the fixed parts of a line take: nine numbers of at most eleven characters
// each, and the brackets and words between them.
constexpr std::size_t kFixedParts = 160;

// The line is written through a pointer into storage sized beforehand: no capacity check
// per piece.
inline char* Put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// A decimal number as printf's "%0<width>d" (pad '0') or "%<width>d" (pad ' ') writes it:
// the sign counts towards the width, zeros go between the sign and the digits.
inline char* PutNumber(char* p, long value, int width, char pad) {
  // Twenty-four characters hold any long in decimal with its sign, so to_chars always fits.
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<int>(end - digits);
  const char* from = digits;
  // With -5 and width 4, a '0' pad gives "-005" and a ' ' pad gives "  -5". A number as long as
  // the width or longer is copied whole.
  if (length < width) {
    if (pad == '0' && digits[0] == '-') {
      *p++ = '-';
      ++from;
    }
    p = std::fill_n(p, width - length, pad);
  }
  return std::copy(from, end, p);
}

// "%0<width>d" for a width of at most four. The date and time fields take the short way:
// a value within its width is written digit by digit, without a conversion.
inline char* PutZeroPadded(char* p, long value, int width) {
  // kLimit[width] is the first value too wide for the width. Negatives and wider values take the
  // general path, so 12345 at width 4 stays "12345" and -5 becomes "-005".
  static constexpr long kLimit[] = {1, 10, 100, 1000, 10000};
  if (value < 0 || value >= kLimit[width]) return PutNumber(p, value, width, '0');
  // Fills from the right: month 3 at width 2 writes '3' at p[1], then '0' at p[0], giving "03".
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return p + width;
}

// Right-justified in the column as "%<width>s" would: a longer text is kept whole.
inline char* PutPadded(char* p, std::string_view text, std::size_t width) {
  if (text.size() < width) p = std::fill_n(p, width - text.size(), ' ');
  return Put(p, text);
}

// Only called on runs already checked to be digits, of at most four characters, so n cannot
// overflow.
int ParseDigits(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

// y counts the whole years before this one, and the divisions add their leap days. For example,
// DayNumber(1, 1, 1) is 0 + 0 + 1 = 1, and 2022-10-25 minus 2022-10-18 is 7.
int DayNumber(int year, int month, int day) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int y = year - 1;
  int n = 365 * y + y / 4 - y / 100 + y / 400;
  // A month outside 1..12 adds no days before it.
  if (month >= 1 && month <= 12) n += kDaysBefore[month - 1];
  if (month > 2 && IsLeap(year)) n += 1;
  return n + day;
}

// The clock is injected so that tests can fix the time that names the files and stamps the lines.
CLogWriter::CLogWriter(port::LocalClock clock) : m_clock(std::move(clock)) {}

void CLogWriter::Init(std::string_view moduleName, std::string_view folder) {
  const std::string dir = WithSeparator(folder);
  port::CIniFile ini;
  ini.Load(dir + std::string(moduleName) + ".INI");
  {
    std::lock_guard lock(m_mutex);
    // Closing the file and clearing the path makes the next line work out its daily file again
    // under the new folder and base name.
    m_file.Close();
    m_dailyPath.clear();
    m_settings = LogSettings{};
    m_settings.level = ini.GetInt("LOCAL_LOG", "LOG_LEVEL", 1);
    m_settings.window = ini.GetInt("LOCAL_LOG", "LOG_WIN", 0);
    // In window mode the folder stays empty and keepDays stays -1. WriteLine then stops after the
    // trace window, and no purge runs.
    if (m_settings.window == 1) return;
    m_settings.folder = dir;
    m_settings.baseName = std::string(moduleName);
    m_settings.extension = ".LOG";
    m_settings.keepDays = ini.GetInt("LOCAL_LOG", "LOG_DATE", -1);
  }
  // Runs outside the lock because PurgeOld and PurgeFile call Settings, which takes the same
  // non-recursive mutex; calling them inside the lock would deadlock.
  if (m_settings.keepDays > 0) PurgeOld();
}

LogSettings CLogWriter::Settings() const {
  std::lock_guard lock(m_mutex);
  return m_settings;
}

std::string CLogWriter::DailyFilePath(const port::LocalDateTime& t) const {
  char name[64];
  // For 2022-10-25 this gives "<folder><base>_20221025.LOG".
  std::snprintf(name, sizeof name, "_%04d%02d%02d", t.year, t.month, t.day);
  return m_settings.folder + m_settings.baseName + name + m_settings.extension;
}

std::string CLogWriter::RolledFilePath(const port::LocalDateTime& t) const {
  char name[64];
  // For example "20221025_090807", placed straight after the base name with no underscore;
  // PurgeFile accepts both forms.
  std::snprintf(name, sizeof name, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return m_settings.folder + m_settings.baseName + name + m_settings.extension;
}

void CLogWriter::Printf(int level, const char* sourceFile, int line, const char* method,
                        const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrintf(level, sourceFile, line, method, format, args);
  va_end(args);
}

void CLogWriter::VPrintf(int level, const char* sourceFile, int line, const char* method,
                         const char* format, va_list args) {
  // One extra byte for the NUL, so vsnprintf keeps at most kMaxLine characters. A negative result
  // means a formatting error, and the line is dropped.
  char message[kMaxLine + 1];
  const int n = std::vsnprintf(message, sizeof message, format, args);
  if (n < 0) return;
  // The buffer is passed as a C string, so the message handed on ends at its first NUL.
  WriteLine(level, sourceFile, line, method, message);
}

void CLogWriter::FormatLine(std::string& out, int level, const char* sourceFile, int line,
                            const char* method, std::string_view message,
                            const port::LocalDateTime& t) {
  // A null or empty method leaves m_prevMethod as it was, so the last method shows again.
  // "A::B::C" keeps "B::C", and "Trailing::" keeps an empty name, which replaces the carried-over
  // one.
  std::string_view name = method == nullptr ? "" : method;
  if (!name.empty()) {
    const auto colons = name.find("::");
    if (colons != std::string_view::npos) name = name.substr(colons + 2);
    m_prevMethod.assign(name.substr(0, kMaxMethod));
  }
  const std::string_view source = SourcePart(sourceFile);
  // The message ends at its first NUL, as a C string would; which form the line takes
  // still follows the length the caller gave.
  const std::string_view text = message.substr(0, message.find('\0'));
  // "ab\0cd" followed by 100 'd' is 105 characters long, so it takes the long form, yet only "ab"
  // is written.
  const bool shortForm = message.size() <= kShortMessage;

  // Past the longest line nothing is kept, so a long message is not copied in full.
  const std::string_view kept = text.substr(0, kMaxLine);
  // Sized for the worst case of every piece. Source and method each take at least their column,
  // and kFixedParts covers the numbers and literals.
  out.resize(kFixedParts + std::max(source.size(), kNameColumn) +
             std::max(m_prevMethod.size(), kNameColumn) + kept.size());
  char* const begin = out.data();
  char* p = begin;
  *p++ = '[';
  p = PutZeroPadded(p, t.year, 4);
  *p++ = '/';
  p = PutZeroPadded(p, t.month, 2);
  *p++ = '/';
  p = PutZeroPadded(p, t.day, 2);
  p = Put(p, "][");
  p = PutZeroPadded(p, t.hour, 2);
  *p++ = ':';
  p = PutZeroPadded(p, t.minute, 2);
  *p++ = ':';
  p = PutZeroPadded(p, t.second, 2);
  *p++ = '.';
  // Cast as "%hu" reads it: 65536 + 42 prints "042", and -1 becomes 65535, printed whole because
  // it is wider than three digits.
  p = PutZeroPadded(p, static_cast<unsigned short>(t.millisecond), 3);
  p = Put(p, "][L");
  // Width 0 means no padding: level 10 prints "10", and -3 prints "-3".
  p = PutNumber(p, level, 0, ' ');
  p = Put(p, "] [");
  if (shortForm) {
    p = PutPadded(p, source, kNameColumn);
    p = Put(p, "][");
    p = PutPadded(p, m_prevMethod, kNameColumn);
    p = Put(p, "][LINE : ");
    p = PutNumber(p, line, 4, ' ');
  } else {
    p = Put(p, source);
    p = Put(p, "][");
    p = Put(p, m_prevMethod);
    // The long form breaks the header over two lines and leaves the line number unpadded.
    p = Put(p, "]\n[LINE : ");
    p = PutNumber(p, line, 0, ' ');
  }
  p = Put(p, "] <");
  p = Put(p, kept);
  p = Put(p, shortForm ? ">" : ">\n");
  // Cuts to kMaxLine as snprintf into a kMaxLine + 1 buffer would, so an overlong line loses its
  // tail, including the closing '>'.
  out.resize(std::min(static_cast<std::size_t>(p - begin), kMaxLine));
}

void CLogWriter::WriteLine(int level, const char* sourceFile, int line, const char* method,
                           std::string_view message) {
  // The clock is read before taking the lock.
  const port::LocalDateTime now = m_clock();
  std::lock_guard lock(m_mutex);
  FormatLine(m_line, level, sourceFile, line, method, message, now);
  if (m_settings.window == 1) {
    port::SendToTraceWindow(m_line);
    return;
  }
  // The folder is empty for a writer never initialised or initialised with an empty folder.
  if (m_settings.folder.empty()) return;
  m_line.append("\r\n");
  // The whole date is compared, so the same day of the next month still changes the path. The
  // empty path left by Init forces the path to be worked out again.
  if (now.year != m_dailyYear || now.month != m_dailyMonth || now.day != m_dailyDay ||
      m_dailyPath.empty()) {
    m_dailyPath = DailyFilePath(now);
    m_dailyYear = now.year;
    m_dailyMonth = now.month;
    m_dailyDay = now.day;
  }
  // A size past kRollOverSize closes the file and renames it with the current time. m_dailyPath is
  // kept, so the next line starts a new file under the same daily name.
  const auto size = m_file.Append(m_dailyPath, m_line);
  if (size && *size > kRollOverSize) {
    m_file.Close();
    port::MoveFileTo(m_dailyPath, RolledFilePath(now));
  }
}

void CLogWriter::PurgeOld() {
  const port::LocalDateTime now = m_clock();
  const int today = DayNumber(now.year, now.month, now.day);
  const LogSettings s = Settings();
  if (s.folder.empty()) return;
  for (const auto& name : port::ListFiles(s.folder, s.baseName, s.extension))
    PurgeFile(today, name, s.baseName.size());
}

void CLogWriter::PurgeFile(int today, const std::string& fileName, std::size_t baseNameLength) {
  const LogSettings s = Settings();
  // The date starts right after the base name, with one '_' skipped when present. This fits both
  // "<base>_20221017.LOG" and "<base>20221017_235959.LOG".
  std::size_t pos = baseNameLength;
  if (pos < fileName.size() && fileName[pos] == '_') ++pos;
  if (pos + 8 > fileName.size()) return;
  const std::string_view date = std::string_view(fileName).substr(pos, 8);
  for (char c : date)
    if (c < '0' || c > '9') return;
  const int year = ParseDigits(date.substr(0, 4));
  const int month = ParseDigits(date.substr(4, 2));
  const int day = ParseDigits(date.substr(6, 2));
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return;
  // With today 2022-10-25 and keepDays 7, a date of 10-17 reaches 10-24, which is before today, so
  // the file is deleted; 10-18 reaches 10-25 and the file is kept.
  if (DayNumber(year, month, day) + s.keepDays < today) port::DeleteFileAt(s.folder + fileName);
}

std::string DefaultLogFolder() {
  // Only a non-empty value overrides the default, and the separator is added to it when missing.
  if (const char* dir = std::getenv("VSTSNDRCV_LOG_DIR"); dir != nullptr && *dir != '\0')
    return WithSeparator(dir);
#ifdef _WIN32
  return "C:\\Vestran_log\\";
#else
  return "/var/log/Vestran_log/";
#endif
}

CLogWriter& ProcessLogWriter() {
  // A function-local static, built on first use with thread-safe initialisation and the default
  // clock.
  static CLogWriter writer;
  return writer;
}

void LogInit(const char* moduleName) {
  // A null module name becomes an empty one.
  ProcessLogWriter().Init(moduleName == nullptr ? "" : moduleName, DefaultLogFolder());
}

void LogPrintf(int level, const char* sourceFile, int line, const char* method, const char* format,
               ...) {
  va_list args;
  va_start(args, format);
  ProcessLogWriter().VPrintf(level, sourceFile, line, method, format, args);
  va_end(args);
}

void LogWriteLine(int level, const char* sourceFile, int line, const char* method,
                  std::string_view message) {
  ProcessLogWriter().WriteLine(level, sourceFile, line, method, message);
}

}  // namespace vst
