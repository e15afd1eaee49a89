// An exact decimal number for money: a rational whose decimal expansion is finite.
//
// Values are built only from text (or from an integer, or from a double through its
// shortest round-trip text), never from a binary double's exact value, so 0.1 is one
// tenth and 2.675 is exactly 2.675. Addition, subtraction and multiplication are exact;
// `divide` keeps a finite quotient exactly and cuts an infinite one toward zero to
// `kDivisionDigits` fraction digits, so every value keeps a finite expansion and
// `toString` can always print it whole. Rounding happens only in `round`.
//
// A plain value type; not shared between threads. Throws `FormatError` for text that is
// not a decimal number and `ArithmeticError` for division by zero and for a rounding
// that mode 7 forbids.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelmo {

// Text that cannot be read as a decimal number (letters, "inf", "nan", an empty text).
class FormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// An arithmetic operation that has no exact answer: division by zero, or a rounding
// that would change the value in the mode that forbids it ("Rounding necessary").
class ArithmeticError : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

class Decimal {
 public:
  // Fraction digits kept of a quotient that has no finite decimal expansion.
  static constexpr int kDivisionDigits = 10;

  // Rounding modes: the decision taken on a non-zero discarded fraction.
  enum RoundingMode : int {
    kUp = 0,           // away from zero
    kDown = 1,         // toward zero
    kCeiling = 2,      // toward +infinity
    kFloor = 3,        // toward -infinity
    kHalfUp = 4,       // nearest, ties away from zero
    kHalfDown = 5,     // nearest, ties toward zero
    kHalfEven = 6,     // nearest, ties to the even neighbour
    kUnnecessary = 7,  // the value must already be exact
  };

  Decimal() = default;
  explicit Decimal(std::int64_t value);

  // Reads "[+-]digits[.digits][(e|E)[+-]digits]" (at least one digit before or after
  // the point); nothing else, no surrounding space.
  static Decimal parse(std::string_view text);
  // Reads a double through its shortest round-trip text; infinities and NaN fail.
  static Decimal fromDouble(double value);

  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal operator*(const Decimal& other) const;
  // Exact when the quotient's expansion is finite, else cut toward zero to
  // kDivisionDigits fraction digits. A zero divisor throws ArithmeticError.
  Decimal divide(const Decimal& divisor) const;

  // Rounds to `scale` fraction digits (a negative scale rounds to tens, hundreds, ...).
  // A mode outside 0..7 cuts toward zero. Mode 7 throws "Rounding necessary" when the
  // value would change.
  Decimal round(int scale, int mode) const;

  int sign() const { return big_ ? sgn(*big_) : (num_ > 0) - (num_ < 0); }
  bool isZero() const { return sign() == 0; }
  bool operator==(const Decimal& other) const;

  // The exact value: an integer without a point, otherwise fixed-point with every
  // fraction digit and no trailing zeros ("1.5", "-0.25", "0.00048828125").
  std::string toString() const;
  // The double nearest to the value, read back from its exact text.
  double toDouble() const;

 private:
  // Money mostly fits in a machine word: such a value is held as num_ / den_ in lowest
  // terms (den_ > 0, both below 2^62, so a sum or product of two fits in 128 bits) and
  // reckoned without GMP. Any other value is held in big_. A value that fits is always held
  // small, so each value has one form. Both forms are exact; results never depend on it.
  std::int64_t num_ = 0;
  std::uint64_t den_ = 1;
  std::optional<mpq_class> big_;

  static Decimal fromBig(mpq_class value);
  mpq_class toBig() const;
  std::string bigToString() const;
};

}  // namespace pelmo
