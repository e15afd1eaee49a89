#include "VstLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Common/Port/FileOps.h"
#include "Common/Port/IniFile.h"
#include "Common/Port/TraceWindow.h"

namespace vst {
namespace {

constexpr std::size_t kMaxMethod = 32;

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string WithSeparator(std::string_view folder) {
  std::string f(folder);
  if (!f.empty() && f.back() != '/' && f.back() != '\\') f.push_back(kSeparator);
  return f;
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

std::string_view SourcePart(const char* sourceFile) {
  std::string_view s = sourceFile == nullptr ? "" : sourceFile;
  const auto cut = s.find_last_of("\\/");
  return cut == std::string_view::npos ? s : s.substr(cut + 1);
}

int ParseDigits(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

int DayNumber(int year, int month, int day) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int y = year - 1;
  int n = 365 * y + y / 4 - y / 100 + y / 400;
  if (month >= 1 && month <= 12) n += kDaysBefore[month - 1];
  if (month > 2 && IsLeap(year)) n += 1;
  return n + day;
}

CLogWriter::CLogWriter(port::LocalClock clock) : m_clock(std::move(clock)) {}

void CLogWriter::Init(std::string_view moduleName, std::string_view folder) {
  const std::string dir = WithSeparator(folder);
  port::CIniFile ini;
  ini.Load(dir + std::string(moduleName) + ".INI");
  {
    std::lock_guard lock(m_mutex);
    m_file.Close();
    m_settings = LogSettings{};
    m_settings.level = ini.GetInt("LOCAL_LOG", "LOG_LEVEL", 1);
    m_settings.window = ini.GetInt("LOCAL_LOG", "LOG_WIN", 0);
    if (m_settings.window == 1) return;
    m_settings.folder = dir;
    m_settings.baseName = std::string(moduleName);
    m_settings.extension = ".LOG";
    m_settings.keepDays = ini.GetInt("LOCAL_LOG", "LOG_DATE", -1);
  }
  if (m_settings.keepDays > 0) PurgeOld();
}

LogSettings CLogWriter::Settings() const {
  std::lock_guard lock(m_mutex);
  return m_settings;
}

std::string CLogWriter::DailyFilePath(const port::LocalDateTime& t) const {
  char name[64];
  std::snprintf(name, sizeof name, "_%04d%02d%02d", t.year, t.month, t.day);
  return m_settings.folder + m_settings.baseName + name + m_settings.extension;
}

std::string CLogWriter::RolledFilePath(const port::LocalDateTime& t) const {
  char name[64];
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
  char message[kMaxLine + 1];
  const int n = std::vsnprintf(message, sizeof message, format, args);
  if (n < 0) return;
  WriteLine(level, sourceFile, line, method, message);
}

std::string CLogWriter::FormatLine(int level, const char* sourceFile, int line, const char* method,
                                   std::string_view message, const port::LocalDateTime& t) {
  std::string_view name = method == nullptr ? "" : method;
  if (!name.empty()) {
    const auto colons = name.find("::");
    if (colons != std::string_view::npos) name = name.substr(colons + 2);
    m_prevMethod = std::string(name.substr(0, kMaxMethod));
  }
  const std::string source(SourcePart(sourceFile));
  const std::string text(message);
  std::vector<char> out(kMaxLine + 1);
  const auto ms = static_cast<unsigned short>(t.millisecond);
  const char* form =
      message.size() <= kShortMessage
          ? "[%04d/%02d/%02d][%02d:%02d:%02d.%03hu][L%d] [%23s][%23s][LINE : %4d] <%s>"
          : "[%04d/%02d/%02d][%02d:%02d:%02d.%03hu][L%d] [%s][%s]\n[LINE : %d] <%s>\n";
  const int n =
      std::snprintf(out.data(), out.size(), form, t.year, t.month, t.day, t.hour, t.minute,
                    t.second, ms, level, source.c_str(), m_prevMethod.c_str(), line, text.c_str());
  if (n < 0) return {};
  return std::string(out.data(), std::min<std::size_t>(static_cast<std::size_t>(n), kMaxLine));
}

void CLogWriter::WriteLine(int level, const char* sourceFile, int line, const char* method,
                           std::string_view message) {
  const port::LocalDateTime now = m_clock();
  std::lock_guard lock(m_mutex);
  std::string text = FormatLine(level, sourceFile, line, method, message, now);
  if (m_settings.window == 1) {
    port::SendToTraceWindow(text);
    return;
  }
  if (m_settings.folder.empty()) return;
  text += "\r\n";
  const std::string daily = DailyFilePath(now);
  const auto size = m_file.Append(daily, text);
  if (size && *size > kRollOverSize) {
    m_file.Close();
    port::MoveFileTo(daily, RolledFilePath(now));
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
  if (DayNumber(year, month, day) + s.keepDays < today) port::DeleteFileAt(s.folder + fileName);
}

std::string DefaultLogFolder() {
  if (const char* dir = std::getenv("VSTSNDRCV_LOG_DIR"); dir != nullptr && *dir != '\0')
    return WithSeparator(dir);
#ifdef _WIN32
  return "C:\\Vestran_log\\";
#else
  return "/var/log/Vestran_log/";
#endif
}

CLogWriter& ProcessLogWriter() {
  static CLogWriter writer;
  return writer;
}

void LogInit(const char* moduleName) {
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
