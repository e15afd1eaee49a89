/*
 * Implements the calculator by turning each operand into an exact Decimal when it is used and
 * combining it with the held value. Nothing rounds until getValue, which rounds by the current
 * static places and mode and keeps the result.
 */
#include "Database/Util/MonetaryCalculator.h"

#include "Util/CurrencyFormatter.h"

namespace pelmo {

Decimal MoneyOperand::toDecimal() const {
  // Null becomes zero. Doubles go through fromDouble, so 0.1 reads as one tenth rather than its
  // binary value.
  struct Visitor {
    Decimal operator()(std::monostate) const { return Decimal(); }
    Decimal operator()(std::int64_t v) const { return Decimal(v); }
    Decimal operator()(double v) const { return Decimal::fromDouble(v); }
    Decimal operator()(const std::string& v) const { return Decimal::parse(v); }
    Decimal operator()(const Decimal& v) const { return v; }
  };
  return std::visit(Visitor{}, value_);
}

MonetaryCalculator::MonetaryCalculator(const MoneyOperand& value) : held_(value.toDecimal()) {}

double MonetaryCalculator::value(const MoneyOperand& x) {
  return MonetaryCalculator(x).getValue();
}

MonetaryCalculator& MonetaryCalculator::add(const MoneyOperand& x) {
  held_ = held_ + x.toDecimal();
  return *this;
}

MonetaryCalculator& MonetaryCalculator::subtract(const MoneyOperand& x) {
  held_ = held_ - x.toDecimal();
  return *this;
}

MonetaryCalculator& MonetaryCalculator::multiply(const MoneyOperand& x) {
  held_ = held_ * x.toDecimal();
  return *this;
}

MonetaryCalculator& MonetaryCalculator::divide(const MoneyOperand& x) {
  // Checked first because a null operand would otherwise read as zero and be skipped below.
  if (x.isNull()) throw FormatError("Invalid decimal number: null divisor");
  const Decimal divisor = x.toDecimal();
  // A zero divisor leaves the held value unchanged instead of throwing as Decimal::divide does.
  if (!divisor.isZero()) held_ = held_.divide(divisor);
  return *this;
}

MonetaryCalculator& MonetaryCalculator::setValue(const MoneyOperand& x) {
  held_ = x.toDecimal();
  return *this;
}

double MonetaryCalculator::getValue() {
  // Keeps the rounded value, so a later call rounds an already rounded amount; for example, 1.005
  // at two places, half up, becomes 1.01.
  held_ = held_.round(decimalPlaces, roundingMode);
  return held_.toDouble();
}

std::string MonetaryCalculator::format() const {
  return CurrencyFormatter::withSymbolCurrency().format(held_);
}

}  // namespace pelmo
