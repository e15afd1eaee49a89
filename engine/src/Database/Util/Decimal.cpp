#include "Database/Util/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace pelmo {
namespace {

// Exponents beyond this are refused: "1e999999999" must not allocate gigabytes.
constexpr long kMaxExponent = 10000;

mpz_class pow10(unsigned long n) {
  mpz_class r;
  mpz_ui_pow_ui(r.get_mpz_t(), 10, n);
  return r;
}

[[noreturn]] void badNumber(std::string_view text) {
  throw FormatError("Invalid decimal number: \"" + std::string(text) + "\"");
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Multiplicity of `prime` in n (n > 0).
unsigned long factorCount(const mpz_class& n, unsigned long prime) {
  mpz_class rest;
  mpz_class p = prime;
  return mpz_remove(rest.get_mpz_t(), n.get_mpz_t(), p.get_mpz_t());
}

bool hasFiniteExpansion(const mpq_class& q) {
  mpz_class rest = q.get_den();
  mpz_class p2 = 2, p5 = 5;
  mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), p2.get_mpz_t());
  mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), p5.get_mpz_t());
  return rest == 1;
}

mpq_class fromParts(mpz_class numerator, mpz_class denominator) {
  mpq_class q(std::move(numerator), std::move(denominator));
  q.canonicalize();
  return q;
}

}  // namespace

Decimal::Decimal(std::int64_t value) : value_(mpz_class(std::to_string(value))) {}

Decimal Decimal::parse(std::string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

  std::string digits;
  long fractionDigits = 0;
  bool sawDigit = false;
  while (at < text.size() && isDigit(text[at])) {
    digits += text[at++];
    sawDigit = true;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isDigit(text[at])) {
      digits += text[at++];
      ++fractionDigits;
      sawDigit = true;
    }
  }
  if (!sawDigit) badNumber(text);

  long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool negativeExponent = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negativeExponent = text[at++] == '-';
    }
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) {
      exponent = exponent * 10 + (text[at++] - '0');
      if (exponent > kMaxExponent) badNumber(text);
    }
    if (at == start) badNumber(text);
    if (negativeExponent) exponent = -exponent;
  }
  if (at != text.size()) badNumber(text);

  mpz_class mantissa(digits, 10);
  if (negative) mantissa = -mantissa;
  const long shift = exponent - fractionDigits;
  if (shift >= 0) return Decimal(mpq_class(mantissa * pow10(static_cast<unsigned long>(shift))));
  return Decimal(fromParts(std::move(mantissa), pow10(static_cast<unsigned long>(-shift))));
}

Decimal Decimal::fromDouble(double value) {
  if (!std::isfinite(value)) {
    badNumber(std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity"));
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

Decimal Decimal::operator+(const Decimal& other) const {
  return Decimal(mpq_class(value_ + other.value_));
}
Decimal Decimal::operator-(const Decimal& other) const {
  return Decimal(mpq_class(value_ - other.value_));
}
Decimal Decimal::operator*(const Decimal& other) const {
  return Decimal(mpq_class(value_ * other.value_));
}

Decimal Decimal::divide(const Decimal& divisor) const {
  if (divisor.isZero()) throw ArithmeticError("Division by zero");
  mpq_class quotient = value_ / divisor.value_;
  if (hasFiniteExpansion(quotient)) return Decimal(std::move(quotient));
  const mpz_class scale = pow10(kDivisionDigits);
  mpz_class cut;
  mpz_class scaledNumerator = quotient.get_num() * scale;
  mpz_tdiv_q(cut.get_mpz_t(), scaledNumerator.get_mpz_t(), quotient.get_den_mpz_t());
  return Decimal(fromParts(std::move(cut), scale));
}

Decimal Decimal::round(int scale, int mode) const {
  const mpz_class factor = pow10(static_cast<unsigned long>(std::abs(scale)));
  const mpq_class x = scale >= 0 ? mpq_class(value_ * factor) : mpq_class(value_ / factor);

  mpz_class t, r;  // x = t + r/den, both cut toward zero, r has the sign of x
  mpz_tdiv_qr(t.get_mpz_t(), r.get_mpz_t(), x.get_num_mpz_t(), x.get_den_mpz_t());
  if (r == 0) return *this;

  const int away = sgn(r);
  const int half = cmp(mpz_class(abs(r) * 2), x.get_den());  // |f| against 1/2
  int increment = 0;
  switch (mode) {
    case kUp:
      increment = away;
      break;
    case kDown:
      break;
    case kCeiling:
      increment = away > 0 ? 1 : 0;
      break;
    case kFloor:
      increment = away < 0 ? -1 : 0;
      break;
    case kHalfUp:
      increment = half >= 0 ? away : 0;
      break;
    case kHalfDown:
      increment = half > 0 ? away : 0;
      break;
    case kHalfEven:
      increment = (half > 0 || (half == 0 && mpz_odd_p(t.get_mpz_t()))) ? away : 0;
      break;
    case kUnnecessary:
      throw ArithmeticError("Rounding necessary");
    default:
      break;  // an unknown mode cuts toward zero
  }
  mpz_class rounded = t + increment;
  if (scale >= 0) return Decimal(fromParts(std::move(rounded), factor));
  return Decimal(mpq_class(rounded * factor));
}

std::string Decimal::toString() const {
  const mpz_class& den = value_.get_den();
  const unsigned long k = std::max(factorCount(den, 2), factorCount(den, 5));
  mpz_class scaled = value_.get_num() * (pow10(k) / den);
  const bool negative = scaled < 0;
  std::string digits = mpz_class(abs(scaled)).get_str();
  std::string out = negative ? "-" : "";
  if (k == 0) return out + digits;
  if (digits.size() <= k) digits.insert(0, k + 1 - digits.size(), '0');
  std::string fraction = digits.substr(digits.size() - k);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  out += digits.substr(0, digits.size() - k);
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

double Decimal::toDouble() const {
  const std::string text = toString();
  double result = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (ec == std::errc::result_out_of_range) {
    const bool tiny = cmp(abs(value_), 1) < 0;
    const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return sign() < 0 ? -magnitude : magnitude;
  }
  return result;
}

}  // namespace pelmo
