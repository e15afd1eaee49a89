/*
 * Writes a small CRLF INI file to the temporary folder and checks case-blind section and key
 * lookup, first-occurrence wins, sign and leading-digit parsing and blank trimming, then checks
 * that a file that cannot be read gives the caller's defaults.
 */
#include "Common/Port/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vst::port {
namespace {

TEST(IniFile, ReadsIntegersAndStringsLikeThePrivateProfileCalls) {
  const auto path = std::filesystem::temp_directory_path() / "vst-inifile-test.ini";
  std::ofstream(path) << "; comment\r\n[other]\r\nLOG_LEVEL=9\r\n[ Local_Log ]\r\n"
                         "log_level = 3\r\nLOG_DATE=-5\r\nLOG_WIN=1x\r\nBAD=x\r\n"
                         "LOG_LEVEL=4\r\nNAME= text value \r\n";
  CIniFile ini;
  ASSERT_TRUE(ini.Load(path.string()));
  // "[ Local_Log ]" trims to "Local_Log"; neither the later LOG_LEVEL=4 nor the one under [other]
  // is picked.
  EXPECT_EQ(ini.GetInt("LOCAL_LOG", "LOG_LEVEL", 1), 3);  // first occurrence, any case
  EXPECT_EQ(ini.GetInt("LOCAL_LOG", "LOG_DATE", 0), -5);
  EXPECT_EQ(ini.GetInt("LOCAL_LOG", "LOG_WIN", 0), 1);
  EXPECT_EQ(ini.GetInt("LOCAL_LOG", "BAD", 7), 0);
  EXPECT_EQ(ini.GetInt("LOCAL_LOG", "MISSING", 7), 7);
  EXPECT_EQ(ini.GetInt("NOSECTION", "LOG_LEVEL", 7), 7);
  EXPECT_EQ(ini.GetString("LOCAL_LOG", "NAME", ""), "text value");
  std::filesystem::remove(path);

  CIniFile missing;
  EXPECT_FALSE(missing.Load((std::filesystem::temp_directory_path() / "no-such.ini").string()));
  EXPECT_EQ(missing.GetInt("LOCAL_LOG", "LOG_LEVEL", 1), 1);
}

}  // namespace
}  // namespace vst::port
