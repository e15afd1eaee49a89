/*
 * Tests the shared conversions: reading and writing date stamps, lenient number reading,
 * epoch-millisecond columns in a fixed zone, small text and folder helpers, and the version
 * fallback. Each test that changes process-wide state (clock, storage folder, platform, log sink)
 * installs its own and restores the previous one before it ends, so results do not depend on test
 * order.
 */
#include "Util/CommonUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Util/BuildConfig.h"
#include "Util/Common.h"
#include "Util/DateTimeConverter.h"
#include "Util/Log.h"
#include "Util/Platform.h"
#include "Util/ProcessValues.h"
#include "Util/StringUtils.h"

namespace pelmo {
namespace {

using namespace std::chrono;

LocalDateTime at(year_month_day day, Milliseconds time = {}) {
  return local_days{day} + time;
}

TEST(CommonUtilTest, ParsesCompactDateTimesFieldByFieldWithCarry) {
  // A fixed clock at zero offset makes the no-text case, which reads the current time, comparable.
  TestClock clock(at(2024y / May / 6, 9h + 30min + 15ms));
  ScopedClock scoped(clock);
  const LocalDateTime stamp = at(2023y / December / 31, 23h + 59min + 58s + 7ms);
  struct Case {
    std::optional<std::string_view> text;
    LocalDateTime expected;
  };
  // Both "abcd" and "" leave every field at its default (year 1, January, day 0), and day 0
  // carries back to 0000-12-31.
  const std::vector<Case> cases = {
      {std::nullopt, clock.now()},
      {"20240229", at(2024y / February / 29)},
      {"20231231235958007", stamp},
      {"202312312359585", at(2023y / December / 31, 23h + 59min + 58s + 5ms)},
      {"202403", at(2024y / February / 29)},  // day 0: last day of the month before
      {"2024", at(2023y / December / 31)},    // month 1, day 0
      {"abcd", at(0y / December / 31)},       // year 1 default, then carried back
      {"2024x3", at(2023y / December / 31)},  // a bad month takes its default
      {"20241301", at(2025y / January / 1)},  // month 13 carries into the year
      {"20240101000000001500", at(2024y / January / 1, 1s + 500ms)},
      {"", at(0y / December / 31)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.value_or("(none)")));
    EXPECT_EQ(CommonUtil::convertStringToDate(c.text), c.expected);
  }
  EXPECT_EQ(CommonUtil::convertDateForm1(stamp), "20231231235958007");
  EXPECT_EQ(CommonUtil::convertDateFormDateOnly(stamp), "20231231");
  EXPECT_EQ(CommonUtil::convertDateFormSeconds(stamp), "20231231235958");
  // A full stamp read back gives the same time, milliseconds included.
  EXPECT_EQ(CommonUtil::convertDateForm2(CommonUtil::convertDateForm1(stamp)), stamp);
}

TEST(CommonUtilTest, ConvertsNumbersLeniently) {
  EXPECT_EQ(CommonUtil::toDouble(std::nullopt), 0);
  EXPECT_EQ(CommonUtil::toDouble("abc"), 0);
  EXPECT_EQ(CommonUtil::toDouble(" -1.5e2 "), -150);
  EXPECT_EQ(CommonUtil::toDouble("+.5"), 0.5);
  // parseDouble's first-character check turns these down, although from_chars would read them.
  EXPECT_EQ(CommonUtil::toDouble("inf"), 0);
  EXPECT_EQ(CommonUtil::toDouble("nan"), 0);
  EXPECT_EQ(CommonUtil::toNullDouble(std::nullopt), std::nullopt);
  // Unreadable text gives 0 even for the nullable reader.
  EXPECT_EQ(CommonUtil::toNullDouble("letters"), 0.0);
  EXPECT_EQ(CommonUtil::stringToDouble(""), 0);
  EXPECT_EQ(CommonUtil::stringToDouble("12.25"), 12.25);

  EXPECT_EQ(CommonUtil::stringToInteger("12.9"), 12);
  EXPECT_EQ(CommonUtil::stringToInteger("-12.9"), -12);
  EXPECT_EQ(CommonUtil::stringToInteger("1e3"), 1000);
  EXPECT_EQ(CommonUtil::stringToInteger(""), 0);
  EXPECT_EQ(CommonUtil::stringToInteger(std::nullopt), 0);
  EXPECT_EQ(CommonUtil::stringToInteger("x1"), 0);
  // This is 2^53 + 1, which no double holds; it passes only because the integer path goes through
  // Decimal.
  EXPECT_EQ(CommonUtil::stringToInteger("9007199254740993"), 9007199254740993);
  EXPECT_EQ(CommonUtil::stringToInteger("1e30"), 0);  // does not fit
  EXPECT_EQ(CommonUtil::stringToLong(" 42 "), 42);
}

TEST(CommonUtilTest, ConvertsIntegerColumnsInTheClocksZone) {
  // The clock sits at the local epoch at +9h, so none decodes to the UTC epoch shown as 09:00.
  TestClock seoul({}, hours(9));
  ScopedClock scoped(seoul);
  EXPECT_EQ(DateTimeConverter::decode(std::nullopt), at(1970y / January / 1, 9h));
  EXPECT_EQ(DateTimeConverter::encode(std::nullopt), 0);
  const LocalDateTime t = at(2024y / March / 1, 12h + 345ms);
  EXPECT_EQ(DateTimeConverter::decode(DateTimeConverter::encode(t)), t);
  // 09:00:00.001 local minus 9h is 1 ms after the UTC epoch.
  EXPECT_EQ(DateTimeConverter::encode(at(1970y / January / 1, 9h + 1ms)), 1);
}

TEST(CommonUtilTest, TextHelpersAndFolders) {
  EXPECT_EQ(StringUtils::defaultString(""), "");
  EXPECT_EQ(StringUtils::defaultString("", "d"), "d");
  EXPECT_EQ(StringUtils::defaultString(std::nullopt, "d"), "d");
  EXPECT_EQ(StringUtils::defaultString("x", "d"), "x");
  EXPECT_EQ(StringUtils::join({"a", "b"}), "a\nb\n");
  EXPECT_EQ(StringUtils::join({}), "");

  // The storage folder is global, so it is saved here and put back at the end.
  const std::string saved = storageFolder;
  storageFolder.clear();
  EXPECT_EQ(Common::imageDir(), "/images/");
  storageFolder = "/data/pelmo";
  EXPECT_EQ(Common::imageDir(), "/data/pelmo/images/");
  storageFolder = saved;

  EXPECT_EQ(BuildConfig::CLIENT_TYPE, "000101010000");
  EXPECT_EQ(BuildConfig::CLIENT_TYPE.size(), 12u);
}

TEST(CommonUtilTest, VersionComesFromThePlatformOrFallsBack) {
  struct FixedPlatform : Platform {
    std::string version;
    std::string versionName() override {
      // Throws while no version is set, so the first call takes the fallback and logs.
      if (version.empty()) throw std::runtime_error("no version");
      return version;
    }
  } platform;
  std::vector<std::string> lines;
  // Log lines are captured to check the failure text; the old sink is put back afterwards.
  auto oldSink = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  Platform* old = Platform::install(&platform);
  EXPECT_EQ(CommonUtil::getVersionName(), "1.0.0");
  platform.version = "2.3.4";
  EXPECT_EQ(CommonUtil::getVersionName(), "2.3.4");
  // Restored before the assertion, so a failed ASSERT cannot leave the test platform installed.
  Platform::install(old);
  Log::setSink(oldSink);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("getVersionName: no version"), std::string::npos);
}

}  // namespace
}  // namespace pelmo
