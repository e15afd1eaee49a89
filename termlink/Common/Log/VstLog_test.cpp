/*
 * Exercises CLogWriter against real files in a fresh temporary folder per test, using a clock the
 * fixture controls through m_now; it also tests DayNumber and the master-key permission check.
 * Each test builds its own writer, may write the module's INI file first, calls Init on the
 * fixture folder, and reads back the daily files to compare bytes, names and permission bits. The
 * byte-for-byte test drives one writer through many cases and checks each daily file against a
 * reference built with snprintf. Writer and reference carry the method over in the same way.
 */
#include "Common/Log/VstLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Util/MasterKeys.h"

namespace vst {
namespace {

namespace fs = std::filesystem;

class LogWriterTest : public ::testing::Test {
 protected:
  // A random suffix keeps one test's folder apart from another's, and TearDown removes the whole
  // folder with whatever the writer left in it.
  void SetUp() override {
    std::random_device rd;
    m_dir = fs::temp_directory_path() / ("vstlog-" + std::to_string(rd()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Given with a trailing '/'; Init also accepts a folder without it.
  std::string Dir() const { return m_dir.string() + "/"; }
  void WriteIni(const std::string& text) const {
    // Named after the module passed to Init, so Init reads it as "<folder><module>.INI".
    std::ofstream(m_dir / "VstSndRcvPtrmDLL.INI") << text;
  }
  void Touch(const std::string& name) const { std::ofstream(m_dir / name) << "x"; }
  bool Exists(const std::string& name) const { return fs::exists(m_dir / name); }
  std::string Read(const std::string& name) const {
    std::ifstream in(m_dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // The clock starts at 2022-10-25 09:08:07.006. Because the lambda captures this, fields changed
  // later move the writer's clock too.
  port::LocalDateTime m_now{2022, 10, 25, 9, 8, 7, 6};
  port::LocalClock Clock() {
    return [this] { return m_now; };
  }

  fs::path m_dir;
};

// With no INI file every setting keeps its default. The expected line shows the source and the
// method after "::" right-justified in 23 columns, and the line number in four.
TEST_F(LogWriterTest, DefaultsWithoutIniAndTheDailyFile) {
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  const LogSettings s = log.Settings();
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.window, 0);
  EXPECT_EQ(s.keepDays, -1);
  log.WriteLine(1, "C:\\src\\Common\\TradeMain\\TradeMain.cpp", 42, "CTradeMain::TCPConnect",
                "START");
  EXPECT_EQ(Read("VstSndRcvPtrmDLL_20221025.LOG"),
            "[2022/10/25][09:08:07.006][L1] [          TradeMain.cpp][             TCPConnect]"
            "[LINE :   42] <START>\r\n");
}

TEST_F(LogWriterTest, IniValuesAreRead) {
  WriteIni("[LOCAL_LOG]\nLOG_LEVEL=2\nLOG_WIN=0\nLOG_DATE=7\n");
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  EXPECT_EQ(log.Settings().level, 2);
  EXPECT_EQ(log.Settings().keepDays, 7);
}

// A message of exactly 100 characters is still short; 101 takes the two-line form, ending in ">\n"
// before "\r\n". The empty method carries "VSTSetData" over.
TEST_F(LogWriterTest, LongMessagesUseTheTwoLineFormAndMethodsCarryOver) {
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  log.WriteLine(2, "/src/Util.cpp", 7, "VSTSetData", std::string(100, 'a'));
  log.WriteLine(1, "/src/Util.cpp", 8, "", std::string(101, 'b'));
  const std::string text = Read("VstSndRcvPtrmDLL_20221025.LOG");
  EXPECT_NE(text.find("[L2] [               Util.cpp][             VSTSetData][LINE :    7] <" +
                      std::string(100, 'a') + ">\r\n"),
            std::string::npos);
  EXPECT_NE(
      text.find("[L1] [Util.cpp][VSTSetData]\n[LINE : 8] <" + std::string(101, 'b') + ">\n\r\n"),
      std::string::npos);
}

// "X::" is dropped, and the rest is cut to its first 32 characters.
TEST_F(LogWriterTest, PrintfFormatsAndCutsMethodNames) {
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  log.Printf(1, "a.cpp", 1, "X::ThisMethodNameIsLongerThanThirtyTwoCharacters", "n=%d s=%s", 5,
             "x");
  const std::string text = Read("VstSndRcvPtrmDLL_20221025.LOG");
  EXPECT_NE(text.find("[ThisMethodNameIsLongerThanThirty][LINE :    1] <n=5 s=x>"),
            std::string::npos);
}

// Each line is a little over 8000 bytes, so the loop stops once the file passes 2 MiB and is
// renamed. The clock never moves, so the rolled name is known in advance.
TEST_F(LogWriterTest, RollsOverPastTwoMebibytes) {
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  const std::string big(8000, 'z');
  while (!Exists("VstSndRcvPtrmDLL20221025_090807.LOG")) log.WriteLine(1, "a.cpp", 1, "M", big);
  EXPECT_GT(fs::file_size(m_dir / "VstSndRcvPtrmDLL20221025_090807.LOG"),
            CLogWriter::kRollOverSize);
  EXPECT_FALSE(Exists("VstSndRcvPtrmDLL_20221025.LOG"));
  // The daily path is kept after the roll-over, so this line starts a new, small file under the
  // same name.
  log.WriteLine(1, "a.cpp", 2, "M", "next");
  EXPECT_LT(fs::file_size(m_dir / "VstSndRcvPtrmDLL_20221025.LOG"), 200u);
}

// Today is 2022-10-25 and LOG_DATE is 7. Dates of 10-17 fall out and dates of 10-18 stay, for both
// daily and rolled names; names without eight valid date digits, other modules and other
// extensions remain.
TEST_F(LogWriterTest, PurgesFilesOlderThanLogDate) {
  WriteIni("[LOCAL_LOG]\nLOG_DATE=7\n");
  for (const char* name :
       {"VstSndRcvPtrmDLL_20221017.LOG", "VstSndRcvPtrmDLL_20221018.LOG",
        "VstSndRcvPtrmDLL20221017_235959.LOG", "VstSndRcvPtrmDLL20221018_000000.LOG",
        "VstSndRcvPtrmDLL_20221025.LOG", "VstSndRcvPtrmDLL_2022xx17.LOG",
        "VstSndRcvPtrmDLL_20221317.LOG", "VstSndRcvPtrmDLL_2022.LOG", "Other_20200101.LOG",
        "VstSndRcvPtrmDLL_20200101.TXT"})
    Touch(name);
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  EXPECT_FALSE(Exists("VstSndRcvPtrmDLL_20221017.LOG"));  // 8 days before
  EXPECT_TRUE(Exists("VstSndRcvPtrmDLL_20221018.LOG"));   // 7 days before
  EXPECT_FALSE(Exists("VstSndRcvPtrmDLL20221017_235959.LOG"));
  EXPECT_TRUE(Exists("VstSndRcvPtrmDLL20221018_000000.LOG"));
  EXPECT_TRUE(Exists("VstSndRcvPtrmDLL_20221025.LOG"));
  EXPECT_TRUE(Exists("VstSndRcvPtrmDLL_2022xx17.LOG"));
  EXPECT_TRUE(Exists("VstSndRcvPtrmDLL_20221317.LOG"));
  EXPECT_TRUE(Exists("VstSndRcvPtrmDLL_2022.LOG"));
  EXPECT_TRUE(Exists("Other_20200101.LOG"));
  EXPECT_TRUE(Exists("VstSndRcvPtrmDLL_20200101.TXT"));
}

// Window mode leaves the folder empty, so no daily file appears. LOG_DATE is never read, so the
// old file survives.
TEST_F(LogWriterTest, WindowModeWritesNoFile) {
  WriteIni("[LOCAL_LOG]\nLOG_WIN=1\nLOG_DATE=1\n");
  Touch("VstSndRcvPtrmDLL_20000101.LOG");
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  log.WriteLine(1, "a.cpp", 1, "M", "lost");
  EXPECT_FALSE(Exists("VstSndRcvPtrmDLL_20221025.LOG"));
  EXPECT_TRUE(Exists("VstSndRcvPtrmDLL_20000101.LOG"));  // no purge in window mode
}

// The uninitialised writer has an empty folder. The other writer's folder does not exist, and the
// writer neither creates it nor fails.
TEST_F(LogWriterTest, MissingFolderOrNoInitWritesNothingAndDoesNotFail) {
  CLogWriter uninitialised(Clock());
  uninitialised.WriteLine(1, "a.cpp", 1, "M", "nowhere");
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir() + "missing/");
  log.WriteLine(1, "a.cpp", 1, "M", "nowhere");
  EXPECT_FALSE(Exists("missing"));
  EXPECT_TRUE(fs::is_empty(m_dir));
}

// How lines were formatted with printf, kept here to hold the writer to the same bytes.
std::string PrintfLine(std::string& prevMethod, int level, const char* sourceFile, int line,
                       const char* method, std::string_view message,
                       const port::LocalDateTime& t) {
  std::string_view name = method == nullptr ? "" : method;
  if (!name.empty()) {
    const auto colons = name.find("::");
    if (colons != std::string_view::npos) name = name.substr(colons + 2);
    prevMethod = std::string(name.substr(0, 32));
  }
  std::string_view source = sourceFile == nullptr ? "" : sourceFile;
  if (const auto cut = source.find_last_of("\\/"); cut != std::string_view::npos)
    source = source.substr(cut + 1);
  const std::string sourceText(source);
  // std::string keeps bytes past an embedded NUL, but "%s" stops at it, which is what the writer
  // must match.
  const std::string text(message);
  // kMaxLine + 1 bytes: snprintf keeps kMaxLine characters plus its NUL.
  std::vector<char> out(CLogWriter::kMaxLine + 1);
  const auto ms = static_cast<unsigned short>(t.millisecond);
  const char* form =
      message.size() <= CLogWriter::kShortMessage
          ? "[%04d/%02d/%02d][%02d:%02d:%02d.%03hu][L%d] [%23s][%23s][LINE : %4d] <%s>"
          : "[%04d/%02d/%02d][%02d:%02d:%02d.%03hu][L%d] [%s][%s]\n[LINE : %d] <%s>\n";
  const int n = std::snprintf(out.data(), out.size(), form, t.year, t.month, t.day, t.hour,
                              t.minute, t.second, ms, level, sourceText.c_str(),
                              prevMethod.c_str(), line, text.c_str());
  // n is the length snprintf would have written, so it is capped at what the buffer held.
  return std::string(out.data(), std::min<std::size_t>(static_cast<std::size_t>(n),
                                                        CLogWriter::kMaxLine)) + "\r\n";
}

// One writer takes the cases in turn, so a method left out carries over from the case
// before it, as it does in the field.
TEST_F(LogWriterTest, LinesMatchThePrintfFormatsByteForByte) {
  // Time fields default to the fixture's 09:08:07.006 in 2022. Later fields let a case try
  // negative, wide or overflowing values.
  struct Case {
    int level;
    const char* source;
    int line;
    const char* method;
    std::string message;
    int hour = 9, minute = 8, second = 7, millisecond = 6;
    int year = 2022;
  };
  const std::string max(CLogWriter::kMaxLine, 'm');
  const std::string longName(40, 'n');
  const std::string longPath = "C:\\build\\" + longName + ".cpp";
  const std::string longMethod = "CTradeMain::" + std::string(30, 'x') + "yz0123";
  const std::string withNul("ab\0cd", 5);
  // Cases cover null and empty methods, colon placement, names at and past the 23-column width,
  // and signed and wide numbers. They also cover messages at 100 and 101 characters, embedded
  // NULs, and messages up to and past kMaxLine.
  const std::vector<Case> cases = {
      {1, "C:\\src\\Common\\TradeMain.cpp", 42, "CTradeMain::TCPConnect", "START"},
      {1, "/src/Common/Util.cpp", 7, nullptr, "null method keeps the last one"},
      {1, "/src/Common/Util.cpp", 8, "", "empty method keeps it too"},
      {2, "C:/mixed\\path/Telegram.cpp", 9, "A::B", "", 0, 0, 0, 0},
      {3, "Telegram.cpp", 10, "A::B::C", "method after the first colons", 23, 59, 59, 7},
      {4, nullptr, 11, "NoColons", "no source", 12, 30, 0, 999},
      {1, "a.cpp", 12, ":: leading colons", "m"},
      {1, "a.cpp", 18, "Trailing::", "nothing after the colons"},
      {1, "a.cpp", 19, nullptr, "and that carries over"},
      {1, "a.cpp", 13, longMethod.c_str(), "method cut to 32"},
      {1, "a.cpp", 14, "X::ThisMethodNameIsTwentyFourCh", "method past the column"},
      {1, "src/Twenty2Characters.c", 16, "Twenty2CharacterMethod", "both one short of it"},
      {1, "src/Twenty3Characters.cc", 17, "Twenty3CharactersMethod", "both filling it"},
      {1, longPath.c_str(), 15, "M", "source past the column"},
      {1, "a.cpp", -1, "M", "negative line"},
      {1, "a.cpp", -123, "M", "negative line of four"},
      {1, "a.cpp", -12345, "M", "negative line past the width"},
      {1, "a.cpp", 123456, "M", "line past the width"},
      {-3, "a.cpp", 0, "M", "negative level", -1, -5, 61, -1},
      {1, "a.cpp", 0, "M", "year of one digit", 9, 8, 7, 6, 7},
      {1, "a.cpp", 0, "M", "negative year", 9, 8, 7, 6, -5},
      {1, "a.cpp", 0, "M", "year of five digits", 9, 8, 7, 6, 12345},
      {10, "a.cpp", 1, "M", "level of two digits", 9, 8, 7, 65536 + 42},
      {1, "a.cpp", 100, "M", std::string(100, 'a')},
      {1, "a.cpp", 101, "M", std::string(101, 'b')},
      {1, longPath.c_str(), -7, longMethod.c_str(), std::string(101, 'c')},
      {1, "a.cpp", 102, nullptr, withNul},
      {1, "a.cpp", 103, "M", withNul + std::string(100, 'd')},
      {1, "a.cpp", 104, "M", max.substr(0, CLogWriter::kMaxLine - 80)},
      {1, "a.cpp", 105, "M", max.substr(0, CLogWriter::kMaxLine - 40)},
      {1, "a.cpp", 106, "M", max},
      {1, "a.cpp", 107, "M", max + "over"},
  };
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  std::string prevMethod;
  std::map<std::string, std::string> expected;  // by daily file
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  // Only the year changes between cases, so the year-5 and year-12345 cases land in their own
  // daily files. This is why expectations are kept per path.
  for (const Case& c : cases) {
    m_now.year = c.year;
    m_now.hour = c.hour;
    m_now.minute = c.minute;
    m_now.second = c.second;
    m_now.millisecond = c.millisecond;
    log.WriteLine(c.level, c.source, c.line, c.method, c.message);
    // Worked out from the same clock value, so the test reads the very file the writer chose.
    const std::string daily = log.DailyFilePath(m_now);
    expected[daily] += PrintfLine(prevMethod, c.level, c.source, c.line, c.method, c.message, m_now);
    ASSERT_EQ(read(daily), expected[daily]) << c.message.substr(0, 40);
  }
  // Through the printf entry: the message itself is cut to the longest line first.
  log.Printf(1, "b.cpp", 200, "P", "%s|%d", max.c_str(), 5);
  std::string& daily = expected[log.DailyFilePath(m_now)];
  daily += PrintfLine(prevMethod, 1, "b.cpp", 200, "P", max, m_now);
  // "%04d" of -7 gives "-007"; the null method keeps "P" from the line before.
  log.Printf(1, "b.cpp", 201, nullptr, "%04d", -7);
  daily += PrintfLine(prevMethod, 1, "b.cpp", 201, nullptr, "-007", m_now);
  EXPECT_EQ(read(log.DailyFilePath(m_now)), daily);
}

// The daily path is worked out once a day: a new month on the same day of the month and
// a second `Init` on another folder each move the lines on.
TEST_F(LogWriterTest, TheDailyPathFollowsTheDateAndTheSettings) {
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  log.WriteLine(1, "a.cpp", 1, "M", "october");
  // Same day of the month, new month: the writer must compare the whole date, not the day alone.
  m_now.month = 11;
  log.WriteLine(1, "a.cpp", 1, "M", "november");
  m_now.year = 2023;
  log.WriteLine(1, "a.cpp", 1, "M", "next year");
  fs::create_directories(m_dir / "other");
  // A second Init with a folder lacking its separator and another module name must send later
  // lines there, not to the old daily file.
  log.Init("Other", Dir() + "other");
  log.WriteLine(1, "a.cpp", 1, "M", "other folder");
  EXPECT_NE(Read("VstSndRcvPtrmDLL_20221025.LOG").find("<october>"), std::string::npos);
  EXPECT_NE(Read("VstSndRcvPtrmDLL_20221125.LOG").find("<november>"), std::string::npos);
  EXPECT_NE(Read("VstSndRcvPtrmDLL_20231125.LOG").find("<next year>"), std::string::npos);
  EXPECT_NE(Read("other/Other_20231125.LOG").find("<other folder>"), std::string::npos);
  EXPECT_EQ(Read("VstSndRcvPtrmDLL_20231125.LOG").find("other folder"), std::string::npos);
}

// Returns the permission bits, or 01000 when stat fails, a value no expected mode here equals.
unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000u;
}

// The daily files show what the terminal was asked: only their owner reads them, whatever
// the umask, and one that an older version left open to others is narrowed.
TEST_F(LogWriterTest, DailyFilesAreOwnerOnly) {
  // With the umask cleared, the modes seen come from the writer alone; the previous umask is
  // restored before the checks.
  const mode_t previous = ::umask(0);
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  log.WriteLine(1, "a.cpp", 1, "A::B", "START");
  m_now.day = 26;
  // The next day's file is made in advance and widened to 0644; writing to it must narrow it to
  // 0600.
  Touch("VstSndRcvPtrmDLL_20221026.LOG");
  fs::permissions(m_dir / "VstSndRcvPtrmDLL_20221026.LOG", fs::perms(0644),
                  fs::perm_options::replace);
  log.WriteLine(1, "a.cpp", 2, "A::B", "NEXT DAY");
  ::umask(previous);
  EXPECT_EQ(ModeOf(m_dir / "VstSndRcvPtrmDLL_20221025.LOG"), 0600u);
  EXPECT_EQ(ModeOf(m_dir / "VstSndRcvPtrmDLL_20221026.LOG"), 0600u);
}

// Lines go to the file the daily path names when they are written, even while the writer
// keeps a file open between lines: one removed or moved away meanwhile is not written to
// again, a new day starts its own file, and a file opened up to others is narrowed.
TEST_F(LogWriterTest, EachLineGoesToTheFileItsPathNamesThen) {
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  const std::string daily = "VstSndRcvPtrmDLL_20221025.LOG";
  const auto line = [](const char* text) {
    return "[2022/10/25][09:08:07.006][L1] [                  a.cpp][                      M]"
           "[LINE :    1] <" + std::string(text) + ">\r\n";
  };
  log.WriteLine(1, "a.cpp", 1, "M", "one");
  log.WriteLine(1, "a.cpp", 1, "M", "two");
  EXPECT_EQ(Read(daily), line("one") + line("two"));

  // After removal the next line recreates the file, holding only that line.
  fs::remove(m_dir / daily);
  log.WriteLine(1, "a.cpp", 1, "M", "after removal");
  EXPECT_EQ(Read(daily), line("after removal"));

  // After a rename the moved file gets nothing more; the line goes to a new file at the daily
  // path.
  fs::rename(m_dir / daily, m_dir / "moved.LOG");
  log.WriteLine(1, "a.cpp", 1, "M", "after move");
  EXPECT_EQ(Read("moved.LOG"), line("after removal"));
  EXPECT_EQ(Read(daily), line("after move"));

  fs::permissions(m_dir / daily, fs::perms(0644), fs::perm_options::replace);
  log.WriteLine(1, "a.cpp", 1, "M", "narrowed");
  EXPECT_EQ(ModeOf(m_dir / daily), 0600u);

  // A new day writes to its own file and leaves the previous one as it was.
  m_now.day = 26;
  log.WriteLine(1, "a.cpp", 1, "M", "next day");
  EXPECT_EQ(Read(daily), line("after move") + line("narrowed"));
  EXPECT_NE(Read("VstSndRcvPtrmDLL_20221026.LOG").find("<next day>"), std::string::npos);
}

// The master keys unwrap every terminal's working key: a key file that others may read
// is flagged (the library warns once when it loads).
TEST_F(LogWriterTest, AMasterKeyFileOpenToOthersIsFlagged) {
  // Only Load's count and ExposedToOthers are checked. Read permission for group or others counts
  // as exposed when a key is present, and a file without a MASTER_KEY section loads none and is
  // not flagged.
  struct Case {
    unsigned mode;
    bool withKey;
    bool exposed;
  };
  for (const Case c : {Case{0644, true, true}, Case{0640, true, true}, Case{0604, true, true},
                       Case{0600, true, false}, Case{0644, false, false}}) {
    WriteIni(c.withKey ? "[MASTER_KEY]\nKEY0=0123456789ABCDEF\n" : "[LOCAL_LOG]\nLOG_LEVEL=1\n");
    const fs::path ini = m_dir / "VstSndRcvPtrmDLL.INI";
    fs::permissions(ini, fs::perms(c.mode), fs::perm_options::replace);
    CMasterKeys keys;
    EXPECT_EQ(keys.Load(ini.string()), c.withKey ? 1 : 0) << std::oct << c.mode;
    EXPECT_EQ(keys.ExposedToOthers(), c.exposed) << std::oct << c.mode;
  }
}

// The differences cross a leap day in 2024 and 2000, a non-leap 2100, and a year end.
TEST(DayNumber, CountsDaysFromTheFirstOfJanuaryOfYearOne) {
  EXPECT_EQ(DayNumber(1, 1, 1), 1);
  EXPECT_EQ(DayNumber(2022, 10, 25) - DayNumber(2022, 10, 18), 7);
  EXPECT_EQ(DayNumber(2024, 3, 1) - DayNumber(2024, 2, 28), 2);  // leap year
  EXPECT_EQ(DayNumber(2100, 3, 1) - DayNumber(2100, 2, 28), 1);  // not a leap year
  EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28), 2);
  EXPECT_EQ(DayNumber(2023, 1, 1) - DayNumber(2022, 12, 31), 1);
}

}  // namespace
}  // namespace vst
