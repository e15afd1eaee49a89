#include "Database/Util/MonetaryCalculator.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pelmo {
namespace {

// Sets the process-wide scale and mode for one test and restores them afterwards.
class MoneyTest : public ::testing::Test {
 protected:
  void TearDown() override {
    MonetaryCalculator::decimalPlaces = savedPlaces_;
    MonetaryCalculator::roundingMode = savedMode_;
  }
  // Takes the mode as a plain int so a case can pass values outside the named Decimal constants,
  // such as 8 or -1.
  static void use(int places, int mode) {
    MonetaryCalculator::decimalPlaces = places;
    MonetaryCalculator::roundingMode = mode;
  }

 private:
  // Default member initializers run when gtest constructs the fixture, before the test body, so
  // these hold the values in force before any `use`.
  int savedPlaces_ = MonetaryCalculator::decimalPlaces;
  int savedMode_ = MonetaryCalculator::roundingMode;
};

struct RoundCase {
  std::string operand;
  int places;
  int mode;
  std::string expected;  // "!" for "Rounding necessary"
};

TEST_F(MoneyTest, RoundsByEveryModeAtTheNamedScale) {
  // The expectations show what each mode does: 0 rounds away from zero, 1 toward zero, 2 toward
  // positive infinity and 3 toward negative infinity; 4 is half up, 5 half down, 6 half even, and
  // 7 throws unless no digit is dropped. For example, -2.5 at scale 0 gives -2 under mode 2 but -3
  // under mode 3.
  const std::vector<RoundCase> cases = {
      // 2.5 and -2.5 in modes 0..7 at scale 0
      {"2.5", 0, 0, "3"},
      {"2.5", 0, 1, "2"},
      {"2.5", 0, 2, "3"},
      {"2.5", 0, 3, "2"},
      {"2.5", 0, 4, "3"},
      {"2.5", 0, 5, "2"},
      {"2.5", 0, 6, "2"},
      {"2.5", 0, 7, "!"},
      {"-2.5", 0, 0, "-3"},
      {"-2.5", 0, 1, "-2"},
      {"-2.5", 0, 2, "-2"},
      {"-2.5", 0, 3, "-3"},
      {"-2.5", 0, 4, "-3"},
      {"-2.5", 0, 5, "-2"},
      {"-2.5", 0, 6, "-2"},
      {"-2.5", 0, 7, "!"},
      // half even looks at the parity of t, also below zero, and at the whole fraction
      {"3.5", 0, 6, "4"},
      {"-3.5", 0, 6, "-4"},
      {"2.51", 0, 6, "3"},
      {"2.51", 0, 5, "3"},
      // the whole discarded fraction decides, not one digit
      {"1.0001", 2, 0, "1.01"},
      {"1.0001", 2, 2, "1.01"},
      {"1.0001", 2, 1, "1"},
      {"1.0001", 2, 3, "1"},
      {"1.0001", 2, 4, "1"},
      {"1.0001", 2, 5, "1"},
      {"1.0001", 2, 6, "1"},
      {"1.0001", 2, 7, "!"},
      {"-1.0001", 2, 3, "-1.01"},
      {"-1.0001", 2, 2, "-1"},
      // an exact value passes every mode, 7 included
      {"1.5", 2, 7, "1.5"},
      {"10", 0, 7, "10"},
      // an unknown mode cuts toward zero
      {"2.9", 0, 8, "2"},
      {"-2.9", 0, -1, "-2"},
      {"12.345", 2, 4, "12.35"},
      {"12.345", 0, 4, "12"},
      {"0.5", 0, 4, "1"},
      {"-0.5", 0, 4, "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operand + " s=" + std::to_string(c.places) + " m=" + std::to_string(c.mode));
    use(c.places, c.mode);
    MonetaryCalculator calc(c.operand);
    // Mode 7 on an inexact value must throw ArithmeticError with exactly this message, and the
    // held value must stay as parsed, so toString still prints 2.5 rather than a rounded figure.
    if (c.expected == "!") {
      try {
        calc.getValue();
        ADD_FAILURE() << "no error";
      } catch (const ArithmeticError& e) {
        EXPECT_STREQ(e.what(), "Rounding necessary");
      }
      EXPECT_EQ(calc.toString(), Decimal::parse(c.operand).toString()) << "left unrounded";
    } else {
      EXPECT_EQ(calc.getValue(), std::stod(c.expected));
      // toString does not round by itself (1.50 prints as 1.5 at scale 0 further down), so
      // matching the rounded text here shows that getValue stored its rounded result. The next
      // call then checks that rounding again changes nothing.
      EXPECT_EQ(calc.toString(), c.expected);
      EXPECT_EQ(calc.getValue(), std::stod(c.expected)) << "a second rounding changes nothing";
    }
  }
}

TEST_F(MoneyTest, DoublesCountWithTheDigitsOfTheirShortestText) {
  use(2, Decimal::kHalfUp);
  EXPECT_EQ(MonetaryCalculator::value(1.005), 1.01);  // the binary value is below 1.005
  EXPECT_EQ(MonetaryCalculator::value(2.675), 2.68);
  // Each double enters as its shortest text, so 0.1 plus 0.2 is exactly 0.3. The sum taken in
  // doubles already has the text 0.30000000000000004, and since nothing rounds it, all of it
  // prints.
  EXPECT_EQ(MonetaryCalculator(0.1).add(0.2).toString(), "0.3");
  EXPECT_EQ(MonetaryCalculator(0.1 + 0.2).toString(), "0.30000000000000004");
  // Large doubles print as plain digits with no exponent, and negative zero prints without its
  // sign.
  EXPECT_EQ(MonetaryCalculator(1e21).toString(), "1000000000000000000000");
  EXPECT_EQ(MonetaryCalculator(-0.0).toString(), "0");
}

TEST_F(MoneyTest, DivisionKeepsFiniteQuotientsAndCutsOthersAtTenDigits) {
  use(2, Decimal::kHalfUp);
  // 1/2048 has eleven fraction digits and is kept whole, so the ten-digit cut applies only to
  // quotients that never end. -2/3 ends in 6, so the cut truncates toward zero instead of
  // rounding.
  EXPECT_EQ(MonetaryCalculator(1).divide(2048).toString(), "0.00048828125");
  EXPECT_EQ(MonetaryCalculator(1).divide(3).toString(), "0.3333333333");
  EXPECT_EQ(MonetaryCalculator(-2).divide(3).toString(), "-0.6666666666");
  MonetaryCalculator third(1);
  // getValue then rounds the ten-digit quotient at scale 2, turning 0.3333333333 into 0.33.
  EXPECT_EQ(third.divide(3).getValue(), 0.33);

  // a zero divisor keeps the value; a null one is a format error
  EXPECT_EQ(MonetaryCalculator("7.5").divide(0).toString(), "7.5");
  EXPECT_EQ(MonetaryCalculator("7.5").divide(0.0).toString(), "7.5");
  EXPECT_EQ(MonetaryCalculator("7.5").divide("-0.00").toString(), "7.5");
  MonetaryCalculator calc("7.5");
  // A null divisor throws, unlike add, where std::nullopt counts as nothing, and the held value
  // survives the throw.
  EXPECT_THROW(calc.divide(std::nullopt), FormatError);
  EXPECT_EQ(calc.toString(), "7.5");
}

TEST_F(MoneyTest, ChainsExactlyAndPrintsTheExactValue) {
  use(0, Decimal::kHalfUp);
  MonetaryCalculator ten(10);
  EXPECT_EQ(ten.getValue(), 10);
  EXPECT_EQ(ten.toString(), "10");
  // Trailing zeros are dropped, a bare leading point gains its zero, and exponents are written out
  // in full.
  EXPECT_EQ(MonetaryCalculator("1.50").toString(), "1.5");
  EXPECT_EQ(MonetaryCalculator("-.25").toString(), "-0.25");
  EXPECT_EQ(MonetaryCalculator("1.5E3").toString(), "1500");
  EXPECT_EQ(MonetaryCalculator("125e-5").toString(), "0.00125");
  // 1000 × 0.1 = 100 and 100 - 1 = 99; adding std::nullopt leaves 99.
  EXPECT_EQ(MonetaryCalculator("1000").multiply("0.1").subtract(1).add(std::nullopt).toString(),
            "99");
  EXPECT_EQ(MonetaryCalculator(std::optional<double>(2.5)).toString(), "2.5");

  EXPECT_EQ(MonetaryCalculator::value(std::nullopt), 0);
  EXPECT_EQ(MonetaryCalculator::value("0"), 0);
  EXPECT_FALSE(MonetaryCalculator(0).isNotZero());
  EXPECT_FALSE(MonetaryCalculator(0.0).isNotZero());
  EXPECT_FALSE(MonetaryCalculator("-0").isNotZero());
  // isNotZero looks at the held value, not the rounded one: 0.001 would round to 0 at scale 0
  // here, yet it still counts as non-zero.
  EXPECT_TRUE(MonetaryCalculator("0.001").isNotZero());

  // a change of the statics applies to calculators created earlier
  MonetaryCalculator early("2.5");
  use(0, Decimal::kHalfEven);
  // early was built under half up, where 2.5 gives 3; the mode in force when getValue runs is half
  // even, which gives 2.
  EXPECT_EQ(early.getValue(), 2);
}

TEST_F(MoneyTest, BadOperandsFailWithAFormatErrorAndLeaveTheValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  MonetaryCalculator calc("12.5");
  // Leading blanks, a lone sign or point, spelled-out infinities and NaN, an exponent too large,
  // and non-finite doubles must each be rejected by every operation that takes an operand.
  for (const MoneyOperand& bad :
       {MoneyOperand("abc"), MoneyOperand(""), MoneyOperand("1.2.3"), MoneyOperand(" 1"),
        MoneyOperand("1e"), MoneyOperand("."), MoneyOperand("-"), MoneyOperand("Infinity"),
        MoneyOperand("NaN"), MoneyOperand("1e99999999"), MoneyOperand(nan), MoneyOperand(inf),
        MoneyOperand(-inf)}) {
    EXPECT_THROW(calc.add(bad), FormatError);
    EXPECT_THROW(calc.multiply(bad), FormatError);
    EXPECT_THROW(calc.setValue(bad), FormatError);
    EXPECT_THROW(calc.divide(bad), FormatError);
  }
  // After all those throws, the value is still the one given at construction.
  EXPECT_EQ(calc.toString(), "12.5");
  EXPECT_THROW(MonetaryCalculator::value("12,5"), FormatError);
}

TEST(DecimalTest, ConvertsToTheNearestDoubleThroughItsText) {
  EXPECT_EQ(Decimal::parse("0.1").toDouble(), 0.1);
  // Values outside double range are not errors: tiny ones become 0, and huge ones become infinity
  // with their sign.
  EXPECT_EQ(Decimal::parse("1e-400").toDouble(), 0.0);
  EXPECT_EQ(Decimal::parse("-1e400").toDouble(), -std::numeric_limits<double>::infinity());
  // 2^53 + 1 has no double. It lies halfway between 2^53 and 2^53 + 2, and the tie goes to the
  // even mantissa, 2^53.
  EXPECT_EQ(Decimal::parse("9007199254740993").toDouble(), 9007199254740992.0);
  // A default-constructed Decimal as divisor makes Decimal::divide throw ArithmeticError, whereas
  // MonetaryCalculator::divide by zero keeps its value.
  EXPECT_THROW(Decimal(1).divide(Decimal()), ArithmeticError);
  // A negative scale rounds left of the point: -2 rounds to hundreds, so 1234.5 becomes 1200.
  EXPECT_EQ(Decimal::parse("1234.5").round(-2, Decimal::kHalfUp).toString(), "1200");
}

// Values near 2^62 and with more than 18 fraction digits: small values and results are
// reckoned in machine words, the rest in GMP; a result must not depend on where it crossed.
TEST(DecimalTest, ResultsCrossingAMachineWordStayExact) {
  struct Case {
    char op;
    std::string a, b, expected;
  };
  // Divisions that do not end keep ten fraction digits cut toward zero, so -7.25 / 0.3 = -24.1666…
  // becomes -24.1666666666.
  const std::vector<Case> cases = {
      {'+', "4611686018427387903", "1", "4611686018427387904"},
      {'-', "-4611686018427387903", "1", "-4611686018427387904"},
      {'+', "4611686018427387904", "-1", "4611686018427387903"},
      {'*', "4294967296", "1073741824", "4611686018427387904"},
      {'*', "0.000000001", "0.0000000001", "0.0000000000000000001"},
      {'+', "0.1", "0.0000000000000000001", "0.1000000000000000001"},
      {'*', "123456789.123456789", "987654321.987654321", "121932631356500531.347203169112635269"},
      {'-', "0.30000000000000004", "0.3", "0.00000000000000004"},
      {'/', "4611686018427387904", "3", "1537228672809129301.3333333333"},
      {'/', "1", "-0.5", "-2"},
      {'/', "-7.25", "0.3", "-24.1666666666"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " " + c.op + " " + c.b);
    const Decimal a = Decimal::parse(c.a), b = Decimal::parse(c.b);
    // Any operator other than +, - or * falls through to divide.
    const Decimal r = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a.divide(b);
    EXPECT_EQ(r.toString(), c.expected);
    EXPECT_TRUE(r == Decimal::parse(c.expected));
    EXPECT_EQ(r.toDouble(), std::stod(c.expected));
  }
  EXPECT_EQ(Decimal::parse("4611686018427387903.5").round(0, Decimal::kHalfUp).toString(),
            "4611686018427387904");
  // Half even on -…903.5: the kept digit 3 is odd, so the value moves away from zero to the even
  // …904.
  EXPECT_EQ(Decimal::parse("-4611686018427387903.5").round(0, Decimal::kHalfEven).toString(),
            "-4611686018427387904");
  // Twenty fraction digits are cut to nineteen; the dropped digit is 1, below half, so the rest
  // stays as it is.
  EXPECT_EQ(Decimal::parse("0.12345678901234567891").round(19, Decimal::kHalfUp).toString(),
            "0.1234567890123456789");
  // The smallest int64 prints in full, even though its magnitude, 2^63, exceeds INT64_MAX by one.
  EXPECT_EQ(Decimal(INT64_MIN).toString(), "-9223372036854775808");
}


// A double counts with the value of its shortest round-trip text, however that is worked
// out: whole amounts and short fractions are read without the text, the rest through it.
TEST(DecimalTest, ADoubleReadsAsItsShortestText) {
  // std::to_chars without a format writes the shortest text that reads back to the same double,
  // and 64 bytes exceed the longest such text.
  const auto throughText = [](double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return Decimal::parse(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  };
  // Covers the boundaries 2^50 and 2^53 (above 2^53, doubles step by 2), the smallest subnormal
  // 5e-324, and neighbours of round values taken with std::nextafter.
  std::vector<double> values = {0.0,
                                -0.0,
                                1,
                                -11000,
                                0.1,
                                0.1 + 0.2,
                                1.005,
                                2.675,
                                -90.91,
                                1000.0 / 11,
                                1e-5,
                                1.5e-7,
                                5e-324,
                                1e21,
                                1e300,
                                0x1p50 - 1,
                                0x1p50,
                                0x1p50 + 2,
                                0x1p53,
                                0x1p53 + 2,
                                -0x1p52 - 1,
                                1125899906842.623,
                                112589990684.2623,
                                11258999068.42623,
                                0.000001,
                                0.0000001,
                                123456.789012,
                                std::nextafter(0.1, 1.0),
                                std::nextafter(1000.0, 0.0)};
  // A fixed seed makes the 20000 rounds, and so any failure, the same on every run.
  std::mt19937_64 random(25);
  for (int i = 0; i < 20000; ++i) {
    // Multiples of 10^-k of every size, and doubles of any bit pattern.
    const std::int64_t whole = static_cast<std::int64_t>(random() >> (random() % 64));
    // Shifting right by a random 0 to 63 bits gives whole numbers of every bit length, and
    // dividing by 10^0 to 10^9 turns them into short and long fractions.
    const double scale = std::pow(10.0, static_cast<double>(random() % 10));
    values.push_back((i % 2 ? -1.0 : 1.0) * static_cast<double>(whole) / scale);
    // Copying 64 random bits into a double reaches every exponent; NaN and the infinities are
    // dropped because only finite values are compared.
    const std::uint64_t bits = random();
    double any = 0;
    static_assert(sizeof any == sizeof bits);
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) values.push_back(any);
  }
  for (double value : values) {
    SCOPED_TRACE(value);
    const Decimal expected = throughText(value);
    const Decimal got = Decimal::fromDouble(value);
    // ASSERT stops at the first mismatch instead of reporting thousands, and both the value and
    // the printed text must agree.
    ASSERT_TRUE(got == expected) << got.toString() << " != " << expected.toString();
    ASSERT_EQ(got.toString(), expected.toString());
  }
}

// Short plain texts are read in machine words, longer or odd ones by the full reader: the
// value is the same either way.
TEST(DecimalTest, PlainAndLongTextsReadAlike) {
  // The cases sit on both sides of 18 and 19 digits and of 2^62, with signs, leading zeros, a
  // trailing point and padded exponents.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"007", "7"},
      {"+0.000", "0"},
      {"-0", "0"},
      {"5.", "5"},
      {".5e1", "5"},
      {"-1.25E+2", "-125"},
      {"1e18", "1000000000000000000"},
      {"1e19", "10000000000000000000"},
      {"1e-18", "0.000000000000000001"},
      {"1e-19", "0.0000000000000000001"},
      {"123456789012345678", "123456789012345678"},
      {"1234567890123456789", "1234567890123456789"},
      {"0.000000000000000000000001", "0.000000000000000000000001"},
      {"4611686018427387904", "4611686018427387904"},
      {"999999999999999999", "999999999999999999"},
      {"9.99999999999999999e17", "999999999999999999"},
      {"12.5e-0010", "0.00000000125"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Decimal::parse(text).toString(), expected);
    EXPECT_TRUE(Decimal::parse(text) == Decimal::parse(expected));
  }
  // Rejected texts: incomplete exponents, a lone sign or point, two points, trailing letters or
  // blanks, hex, and 1e10001, even though 1e400 parses.
  for (const char* bad : {"1e", "1e+", "+", "-.", "1.2.3", "1e10001", "12a", "1 ", "0x10"})
    EXPECT_THROW(Decimal::parse(bad), FormatError) << bad;
}

}  // namespace
}  // namespace pelmo
