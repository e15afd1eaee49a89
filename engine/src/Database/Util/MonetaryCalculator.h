// The engine's one place for money arithmetic and rounding.
//
// A calculator holds one exact `Decimal`; add, subtract, multiply and divide change it
// exactly and return the calculator so calls chain. Only `getValue`, `amount` and the
// static `value` round, to `decimalPlaces` fraction digits by `roundingMode`, both
// process-wide and read at every rounding. Operands are integers, doubles (read through
// their shortest text, so 1.005 counts as 1.005), numeric texts or null (counts as 0).
//
// Engine thread only; the statics are read and written without locks. Throws
// `FormatError` for an operand that is not a finite decimal number and
// `ArithmeticError` ("Rounding necessary") in mode 7; a failed operation leaves the
// held value as it was.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Database/Util/Decimal.h"

namespace pelmo {

// One operand as callers have it: a number, a numeric text or null.
class MoneyOperand {
 public:
  MoneyOperand() = default;
  MoneyOperand(std::nullopt_t) {}
  MoneyOperand(std::nullptr_t) {}
  template <std::integral T>
  MoneyOperand(T value) : value_(static_cast<std::int64_t>(value)) {}
  MoneyOperand(double value) : value_(value) {}
  MoneyOperand(const char* text) : value_(std::string(text)) {}
  MoneyOperand(std::string_view text) : value_(std::string(text)) {}
  MoneyOperand(const std::string& text) : value_(text) {}
  MoneyOperand(const Decimal& value) : value_(value) {}
  template <typename T>
  MoneyOperand(const std::optional<T>& value) {
    if (value) *this = MoneyOperand(*value);
  }

  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
  // The exact value; null gives 0. Throws FormatError.
  Decimal toDecimal() const;

 private:
  std::variant<std::monostate, std::int64_t, double, std::string, Decimal> value_;
};

class MonetaryCalculator {
 public:
  // Fraction digits of money. 0 until the culture set-up sets it: the default currency
  // has no minor unit.
  static inline int decimalPlaces = 0;
  // Rounding mode 0..7 (see Decimal::RoundingMode); half up until the culture set-up.
  static inline int roundingMode = Decimal::kHalfUp;

  MonetaryCalculator() = default;
  explicit MonetaryCalculator(const MoneyOperand& value);

  // A new calculator on x, rounded: the common rounding entry of the engine.
  static double value(const MoneyOperand& x);

  MonetaryCalculator& add(const MoneyOperand& x);
  MonetaryCalculator& subtract(const MoneyOperand& x);
  MonetaryCalculator& multiply(const MoneyOperand& x);
  // Dividing by zero keeps the value; a null divisor is a FormatError.
  MonetaryCalculator& divide(const MoneyOperand& x);
  MonetaryCalculator& setValue(const MoneyOperand& x);

  // Rounds the held value, keeps the rounded value and returns it as the nearest double.
  double getValue();
  double amount() { return getValue(); }

  bool isNotZero() const { return !held_.isZero(); }
  const Decimal& decimal() const { return held_; }
  // The exact held value ("10", "1.5", "-0.25").
  std::string toString() const { return held_.toString(); }
  // The held value, unrounded, in the current money format with symbol
  // (CurrencyFormatter::withSymbolCurrency, which rounds only the text to its digits).
  std::string format() const;

 private:
  Decimal held_;
};

}  // namespace pelmo
