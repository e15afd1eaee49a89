#include "Common/Log/VstLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "Common/Util/MasterKeys.h"

namespace vst {
namespace {

namespace fs = std::filesystem;

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    m_dir = fs::temp_directory_path() / ("vstlog-" + std::to_string(rd()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string Dir() const { return m_dir.string() + "/"; }
  void WriteIni(const std::string& text) const {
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

  port::LocalDateTime m_now{2022, 10, 25, 9, 8, 7, 6};
  port::LocalClock Clock() {
    return [this] { return m_now; };
  }

  fs::path m_dir;
};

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

TEST_F(LogWriterTest, PrintfFormatsAndCutsMethodNames) {
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  log.Printf(1, "a.cpp", 1, "X::ThisMethodNameIsLongerThanThirtyTwoCharacters", "n=%d s=%s", 5,
             "x");
  const std::string text = Read("VstSndRcvPtrmDLL_20221025.LOG");
  EXPECT_NE(text.find("[ThisMethodNameIsLongerThanThirty][LINE :    1] <n=5 s=x>"),
            std::string::npos);
}

TEST_F(LogWriterTest, RollsOverPastTwoMebibytes) {
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  const std::string big(8000, 'z');
  while (!Exists("VstSndRcvPtrmDLL20221025_090807.LOG")) log.WriteLine(1, "a.cpp", 1, "M", big);
  EXPECT_GT(fs::file_size(m_dir / "VstSndRcvPtrmDLL20221025_090807.LOG"),
            CLogWriter::kRollOverSize);
  EXPECT_FALSE(Exists("VstSndRcvPtrmDLL_20221025.LOG"));
  log.WriteLine(1, "a.cpp", 2, "M", "next");
  EXPECT_LT(fs::file_size(m_dir / "VstSndRcvPtrmDLL_20221025.LOG"), 200u);
}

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

TEST_F(LogWriterTest, WindowModeWritesNoFile) {
  WriteIni("[LOCAL_LOG]\nLOG_WIN=1\nLOG_DATE=1\n");
  Touch("VstSndRcvPtrmDLL_20000101.LOG");
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  log.WriteLine(1, "a.cpp", 1, "M", "lost");
  EXPECT_FALSE(Exists("VstSndRcvPtrmDLL_20221025.LOG"));
  EXPECT_TRUE(Exists("VstSndRcvPtrmDLL_20000101.LOG"));  // no purge in window mode
}

TEST_F(LogWriterTest, MissingFolderOrNoInitWritesNothingAndDoesNotFail) {
  CLogWriter uninitialised(Clock());
  uninitialised.WriteLine(1, "a.cpp", 1, "M", "nowhere");
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir() + "missing/");
  log.WriteLine(1, "a.cpp", 1, "M", "nowhere");
  EXPECT_FALSE(Exists("missing"));
  EXPECT_TRUE(fs::is_empty(m_dir));
}

unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000u;
}

// The daily files show what the terminal was asked: only their owner reads them, whatever
// the umask, and one that an older version left open to others is narrowed.
TEST_F(LogWriterTest, DailyFilesAreOwnerOnly) {
  const mode_t previous = ::umask(0);
  CLogWriter log(Clock());
  log.Init("VstSndRcvPtrmDLL", Dir());
  log.WriteLine(1, "a.cpp", 1, "A::B", "START");
  m_now.day = 26;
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

  fs::remove(m_dir / daily);
  log.WriteLine(1, "a.cpp", 1, "M", "after removal");
  EXPECT_EQ(Read(daily), line("after removal"));

  fs::rename(m_dir / daily, m_dir / "moved.LOG");
  log.WriteLine(1, "a.cpp", 1, "M", "after move");
  EXPECT_EQ(Read("moved.LOG"), line("after removal"));
  EXPECT_EQ(Read(daily), line("after move"));

  fs::permissions(m_dir / daily, fs::perms(0644), fs::perm_options::replace);
  log.WriteLine(1, "a.cpp", 1, "M", "narrowed");
  EXPECT_EQ(ModeOf(m_dir / daily), 0600u);

  m_now.day = 26;
  log.WriteLine(1, "a.cpp", 1, "M", "next day");
  EXPECT_EQ(Read(daily), line("after move") + line("narrowed"));
  EXPECT_NE(Read("VstSndRcvPtrmDLL_20221026.LOG").find("<next day>"), std::string::npos);
}

// The master keys unwrap every terminal's working key: a key file that others may read
// is flagged (the library warns once when it loads).
TEST_F(LogWriterTest, AMasterKeyFileOpenToOthersIsFlagged) {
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
