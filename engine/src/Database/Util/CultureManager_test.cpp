/*
 * Tests the singleton culture manager against settings staged in a SettingsWorld. Each test sets a
 * terminal language and country, and sometimes a CULTURE basic-data entry, then calls initCulture.
 * It then checks the process-wide MonetaryCalculator decimal places and rounding mode, the
 * currency symbol, the money and date texts, and the term maps. Because initCulture overwrites
 * those statics and the currency formatter, the fixture saves the statics when it is built and
 * restores them after each test, with the formatter set back to KZ.
 */
#include "Database/Util/CultureManager.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/CommonUtil.h"
#include "Util/CurrencyFormatter.h"

namespace pelmo {
namespace {

using testing::SettingsWorld;
using namespace std::chrono;
using namespace std::chrono_literals;

// No-break space: some formats use it as the group separator and before a trailing currency text.
const std::string kNbsp = "\u00A0";

class CultureManagerTest : public ::testing::Test {
 protected:
  // Undoes what initCulture changed, so one test's culture does not leak into the next; the
  // formatter goes back to KZ whatever the test set.
  void TearDown() override {
    MonetaryCalculator::decimalPlaces = places_;
    MonetaryCalculator::roundingMode = mode_;
    CurrencyFormatter::set("KZ");
  }

  // The same instance in every test: what one initCulture sets stays until the next call, which
  // the unknown-country test relies on.
  CultureManager& culture = CultureManager::instance();
  SettingsWorld world;

 private:
  // Captured when the fixture is built, before the test body calls initCulture.
  int places_ = MonetaryCalculator::decimalPlaces;
  int mode_ = MonetaryCalculator::roundingMode;
};

TEST_F(CultureManagerTest, KoreanCurrencyHasNoDecimalsAndTheWonWord) {
  // English language with country KR: the money rules follow the country.
  world.terminal("ENG", "KR");
  culture.initCulture();
  EXPECT_EQ(MonetaryCalculator::decimalPlaces, 0);
  EXPECT_EQ(MonetaryCalculator::roundingMode, 4);
  EXPECT_EQ(culture.currencySymbol(), "#");
  EXPECT_EQ(culture.language(), "ENG");
  EXPECT_EQ(culture.localeLanguage(), "KOR");  // follows the currency, not the language
  // At zero places, half up, 1234.5 rounds to 1,235.
  EXPECT_EQ(culture.currencyFormat(1234.5), "1,235" + kNbsp + "\uC6D0");
  EXPECT_EQ(culture.currencyFormat(-1234), "-1,234" + kNbsp + "\uC6D0");
  // Reading the formatted text back gives the rounded amount, not the original 1234.5.
  EXPECT_EQ(culture.currencyFormatToDouble(culture.currencyFormat(1234.5)), 1235.0);
}

TEST_F(CultureManagerTest, TheCultureEntryGivesSymbolAndRoundingMode) {
  world.terminal("KOR", "US");
  // With field 1 at "1", field 4 gives the symbol and field 9 the rounding mode.
  world.basicData("CULTURE", "CI100", {{1, "1"}, {4, "$"}, {9, "6"}});
  culture.initCulture();
  EXPECT_EQ(MonetaryCalculator::decimalPlaces, 2);
  EXPECT_EQ(MonetaryCalculator::roundingMode, 6);
  EXPECT_EQ(culture.currencySymbol(), "$");
  // 2.345 at two places is an exact tie and 4 is even, so half even keeps 2.34.
  EXPECT_EQ(MonetaryCalculator::value(2.345), 2.34);  // half even at two places
  EXPECT_EQ(culture.currencyFormat(1234.5), "$1,234.50");
  EXPECT_EQ(culture.currencyFormat(-3), "-$3.00");

  // A mode text that is not a number leaves half up (4).
  world.basicData("CULTURE", "CI100", {{1, "1"}, {4, "T"}, {9, "abc"}});
  world.terminal("KOR", "KZ");
  culture.initCulture();
  EXPECT_EQ(MonetaryCalculator::roundingMode, 4);
  EXPECT_EQ(culture.currencyFormat(1234.5), "1" + kNbsp + "234,50" + kNbsp + "\u20B8");
  // The formatter without a symbol still ends with the no-break space.
  EXPECT_EQ(CurrencyFormatter::noSymbolCurrency().format(1234.5), "1" + kNbsp + "234,50" + kNbsp);

  // With field 1 at "0", the symbol falls back to "#" and the mode to half up, although fields 4
  // and 9 are set.
  world.basicData("CULTURE", "CI100", {{1, "0"}, {4, "$"}, {9, "1"}});
  culture.initCulture();
  EXPECT_EQ(culture.currencySymbol(), "#");
  EXPECT_EQ(MonetaryCalculator::roundingMode, 4);
}

TEST_F(CultureManagerTest, AnUnknownCountryKeepsTheFormats) {
  world.terminal("KOR", "US");
  culture.initCulture();
  // XX is unknown: the US places and dollar format from the previous call remain, while the locale
  // country still becomes XX and the language falls back to KOR.
  world.terminal("KOR", "XX");
  culture.initCulture();
  EXPECT_EQ(MonetaryCalculator::decimalPlaces, 2);
  EXPECT_EQ(culture.localeLanguage(), "KOR");
  EXPECT_EQ(culture.localeCountry(), "XX");
  EXPECT_EQ(culture.currencyFormat(1), "$1.00");
}

TEST_F(CultureManagerTest, DateTimeTextsPerMode) {
  world.terminal("KOR", "KR");
  culture.initCulture();
  const LocalDateTime afternoon =
      LocalDateTime(sys_days(2026y / 3 / 2).time_since_epoch()) + 14h + 5min + 9s + 250ms;
  // Mode 1 gives a four-digit year and a 12-hour clock with a suffix, mode 2 a two-digit year, and
  // mode 3 a 24-hour clock without a suffix.
  EXPECT_EQ(culture.datetimeToLocaleFormatString(afternoon, 1), "2026/03/02 02:05:09 \uC624\uD6C4");
  EXPECT_EQ(culture.datetimeToLocaleFormatString(afternoon, 2), "26/03/02 02:05:09 \uC624\uD6C4");
  EXPECT_EQ(culture.datetimeToLocaleFormatString(afternoon, 3), "26/03/02 14:05:09");
  const LocalDateTime midnight(sys_days(2026y / 3 / 2).time_since_epoch());
  // Midnight reads as 12, not 00, on the 12-hour clock.
  EXPECT_EQ(culture.datetimeToLocaleFormatString(midnight, 1), "2026/03/02 12:00:00 \uC624\uC804");

  world.terminal("KOR", "US");
  culture.initCulture();
  EXPECT_EQ(culture.datetimeToLocaleFormatString(afternoon, 2), "26/03/02 02:05:09 PM");
  // Static lookups that do not depend on the current culture.
  EXPECT_EQ(CultureManager::dateLocaleOf("KAZ"), "ka");
  EXPECT_EQ(CultureManager::dateLocaleOf("VIE"), "vi");
  EXPECT_EQ(CultureManager::languageOfCountry("FR"), "FRA");
  EXPECT_EQ(CultureManager::languageOfCountry("XX"), "KOR");
}

TEST_F(CultureManagerTest, TermMapsForTheAppAndForReceipts) {
  world.terminal("ENG", "KR");
  world.term("1001", "Hello", "안녕");
  // A non-numeric key is left out of every map; a term without English text maps to an empty
  // string in the English app map.
  world.term("ABCD", "Letters", "글자");
  world.term("20001", std::nullopt, "다섯");
  EXPECT_EQ(culture.getLangMapList(), (BaseBL::TermMap{{1001, "Hello"}, {20001, ""}}));

  world.terminal("XYZ", "KR");  // unknown languages read Korean here
  EXPECT_EQ(culture.getLangMapList(), (BaseBL::TermMap{{1001, "안녕"}, {20001, "다섯"}}));

  // Receipts take their language from RECEIPT_LANGUAGE rather than the terminal. Unlike the app
  // map, they leave out a term with no text in that language.
  world.setting("APP", "RECEIPT_LANGUAGE", {{1, "ENG"}});
  EXPECT_EQ(culture.getReceiptLangMapList(), (BaseBL::TermMap{{1001, "Hello"}}));
}

TEST_F(CultureManagerTest, UserDefinedDiscountNames) {
  CurrencyFormatter::set("US");
  // A percentage truncates 12.7 to 12. Amounts use the US format set above, and null values read
  // as a zero amount.
  EXPECT_EQ(CommonUtil::getUserDefinedDiscountName(true, 12.7), "12% D/C");
  EXPECT_EQ(CommonUtil::getUserDefinedDiscountName(false, 500), "$500.00 D/C");
  EXPECT_EQ(CommonUtil::getUserDefinedDiscountName(std::nullopt, std::nullopt), "$0.00 D/C");
}

}  // namespace
}  // namespace pelmo
