/*
 * Pins CurrencyFormatter's exact output per country, its KZ start state, its reading back of its
 * own texts, and how MonetaryCalculator formats through it. The formats are process-wide statics,
 * so the fixture resets them to KZ after each test and the start-state test holds in any order.
 */
#include "Util/CurrencyFormatter.h"

#include <gtest/gtest.h>

#include "Database/Util/MonetaryCalculator.h"

namespace pelmo {
namespace {

const std::string kNbsp = "\u00A0";

// Restores the process-wide formats after each test.
class CurrencyFormatterTest : public ::testing::Test {
 protected:
  void TearDown() override { CurrencyFormatter::set("KZ"); }
};

struct FormatCase {
  const char* country;
  double amount;
  std::string withSymbol;
  std::string noSymbol;
};

TEST_F(CurrencyFormatterTest, FormatsEachCurrencyByteForByte) {
  // The KR rows round to whole units. 2.675, held as a double just below 2.675, still gives $2.68,
  // which pins MoneyFormat's rounding.
  const FormatCase cases[] = {
      {"KR", 1234.5, "1,235" + kNbsp + "\uC6D0", "1,235"},
      {"KR", -1234, "-1,234" + kNbsp + "\uC6D0", "-1,234"},
      {"KR", 0, "0" + kNbsp + "\uC6D0", "0"},
      {"KR", 1234567.49, "1,234,567" + kNbsp + "\uC6D0", "1,234,567"},
      {"US", 1234.5, "$1,234.50", "1,234.50"},
      {"US", -3, "-$3.00", "-3.00"},
      {"US", 0.005, "$0.01", "0.01"},
      {"US", 2.675, "$2.68", "2.68"},
      {"KZ", 1234.5, "1" + kNbsp + "234,50" + kNbsp + "\u20B8", "1" + kNbsp + "234,50" + kNbsp},
      {"RU", 1234.5, "1" + kNbsp + "234,50" + kNbsp + "\u0440\u0443\u0431.",
       "1" + kNbsp + "234,50" + kNbsp},
      {"RU", 999, "999,00" + kNbsp + "\u0440\u0443\u0431.", "999,00" + kNbsp},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " " + std::to_string(c.amount));
    ASSERT_TRUE(CurrencyFormatter::set(c.country));
    EXPECT_EQ(CurrencyFormatter::currencyFormat(c.amount), c.withSymbol);
    const std::string plain =
        CurrencyFormatter::noSymbolCurrency().format(c.amount < 0 ? -c.amount : c.amount);
    EXPECT_EQ(c.amount < 0 ? "-" + plain : plain, c.noSymbol);
  }
}

TEST_F(CurrencyFormatterTest, StartsWithTheKazakhFormatsAndIgnoresUnknownCountries) {
  EXPECT_EQ(CurrencyFormatter::currencyFormat(1), "1,00" + kNbsp + "\u20B8");
  ASSERT_TRUE(CurrencyFormatter::set("US"));
  // An unknown code leaves the US formats in place, as the "$0.00" below shows.
  EXPECT_FALSE(CurrencyFormatter::set("JP"));
  EXPECT_FALSE(CurrencyFormatter::set(std::nullopt));
  EXPECT_EQ(CurrencyFormatter::currencyFormat(std::nullopt), "$0.00");
}

TEST_F(CurrencyFormatterTest, ReadsBackWhatItWritesThenPlainNumbersElseZero) {
  CurrencyFormatter::set("US");
  // The amount is written as "$1,234.57", so the read-back is the rounded amount, not the input.
  EXPECT_EQ(CurrencyFormatter::currencyFormatToDouble(CurrencyFormatter::currencyFormat(1234.567)),
            1234.57);
  EXPECT_EQ(CurrencyFormatter::currencyFormatToDouble("-$3.00"), -3.0);
  EXPECT_EQ(CurrencyFormatter::currencyFormatToDouble("12.5"), 12.5);
  EXPECT_EQ(CurrencyFormatter::currencyFormatToDouble(""), 0.0);
  EXPECT_EQ(CurrencyFormatter::currencyFormatToDouble("abc"), 0.0);
  // Neither the US parser nor Decimal accepts this text, so it reads as 0.
  EXPECT_EQ(CurrencyFormatter::currencyFormatToDouble("$1,2x"), 0.0);

  CurrencyFormatter::set("KR");
  EXPECT_EQ(CurrencyFormatter::currencyFormatToDouble(CurrencyFormatter::currencyFormat(-98765)),
            -98765.0);
  CurrencyFormatter::set("KZ");
  EXPECT_EQ(CurrencyFormatter::currencyFormatToDouble(CurrencyFormatter::currencyFormat(1234.5)),
            1234.5);
}

TEST_F(CurrencyFormatterTest, MonetaryCalculatorFormatsTheUnroundedValue) {
  CurrencyFormatter::set("US");
  const int places = MonetaryCalculator::decimalPlaces;
  // decimalPlaces is global: it is saved above and restored at the end.
  MonetaryCalculator::decimalPlaces = 0;
  MonetaryCalculator money(10);
  money.divide(4);  // 2.5 held; the money scale would round it to 3
  // The printed value keeps two places from the US format, though the money scale is 0.
  EXPECT_EQ(money.format(), "$2.50");
  EXPECT_EQ(MonetaryCalculator(-3).format(), "-$3.00");
  MonetaryCalculator::decimalPlaces = places;
}

}  // namespace
}  // namespace pelmo
