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

__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// Bound of the small form (exclusive), for numerator magnitude and denominator alike.
constexpr std::uint64_t kSmallLimit = std::uint64_t{1} << 62;
// Powers of ten that fit a word: 10^0 .. 10^18.
constexpr int kMaxSmallPower = 18;

constexpr std::uint64_t kPow10[kMaxSmallPower + 1] = {1ULL,
                                                      10ULL,
                                                      100ULL,
                                                      1000ULL,
                                                      10000ULL,
                                                      100000ULL,
                                                      1000000ULL,
                                                      10000000ULL,
                                                      100000000ULL,
                                                      1000000000ULL,
                                                      10000000000ULL,
                                                      100000000000ULL,
                                                      1000000000000ULL,
                                                      10000000000000ULL,
                                                      100000000000000ULL,
                                                      1000000000000000ULL,
                                                      10000000000000000ULL,
                                                      100000000000000000ULL,
                                                      1000000000000000000ULL};

UInt128 magnitude(Int128 n) {
  return n < 0 ? UInt128(0) - UInt128(n) : UInt128(n);
}

int trailingZeros(std::uint64_t n) {
  return __builtin_ctzll(n);
}

int trailingZeros(UInt128 n) {
  const auto low = static_cast<std::uint64_t>(n);
  if (low != 0) return __builtin_ctzll(low);
  return 64 + __builtin_ctzll(static_cast<std::uint64_t>(n >> 64));
}

// Binary gcd of two non-zero numbers, in words or in 128 bits.
template <class Unsigned>
Unsigned binaryGcd(Unsigned a, Unsigned b) {
  const int shift = trailingZeros(a | b);
  a >>= trailingZeros(a);
  while (b != 0) {
    b >>= trailingZeros(b);
    if (a > b) std::swap(a, b);
    b -= a;
  }
  return a << shift;
}

// gcd(0, b) = b. Word arithmetic where both fit: far cheaper than 128-bit.
UInt128 gcd(UInt128 a, UInt128 b) {
  if (a == 0) return b;
  if (b == 0) return a;
  if (a == 1 || b == 1) return 1;
  if ((a >> 64) == 0 && (b >> 64) == 0)
    return binaryGcd(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b));
  return binaryGcd(a, b);
}

// n / d in lowest terms, when both fit the small form (d > 0).
bool reduce(Int128 n, UInt128 d, std::int64_t& num, std::uint64_t& den) {
  const UInt128 size = magnitude(n);
  const UInt128 g = gcd(size, d);
  if (g > 1) {
    if ((size >> 64) == 0 && (d >> 64) == 0) {
      // Word division where both fit: the same quotients, far cheaper than 128-bit ones.
      const auto g64 = static_cast<std::uint64_t>(g);
      const std::uint64_t q = static_cast<std::uint64_t>(size) / g64;
      n = n < 0 ? -Int128(q) : Int128(q);
      d = static_cast<std::uint64_t>(d) / g64;
    } else {
      n /= static_cast<Int128>(g);
      d /= g;
    }
  }
  if (magnitude(n) >= kSmallLimit || d >= kSmallLimit) return false;
  num = static_cast<std::int64_t>(n);
  den = static_cast<std::uint64_t>(d);
  return true;
}

mpz_class toMpz(std::int64_t n) {
  mpz_class z;
  mpz_set_si(z.get_mpz_t(), n);
  return z;
}

void appendDigits(UInt128 n, std::string& out) {
  char buffer[40];
  char* end = buffer + sizeof buffer;
  char* at = end;
  do {
    *--at = static_cast<char>('0' + static_cast<int>(n % 10));
    n /= 10;
  } while (n != 0);
  out.append(at, end);
}

// The exact text of digits / 10^k: no point for k = 0, else every fraction digit without
// trailing zeros.
std::string fixedPoint(bool negative, std::string digits, unsigned long k) {
  std::string out = negative ? "-" : "";
  if (k == 0) return out + digits;
  if (digits.size() <= k) digits.insert(0, k + 1 - digits.size(), '0');
  std::string fraction = digits.substr(digits.size() - k);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  out += digits.substr(0, digits.size() - k);
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

}  // namespace

Decimal Decimal::fromBig(mpq_class value) {
  Decimal d;
  const mpz_class& num = value.get_num();
  const mpz_class& den = value.get_den();
  if (mpz_fits_slong_p(num.get_mpz_t()) && mpz_fits_ulong_p(den.get_mpz_t())) {
    const long n = mpz_get_si(num.get_mpz_t());
    const unsigned long m = mpz_get_ui(den.get_mpz_t());
    if (magnitude(n) < kSmallLimit && m < kSmallLimit) {
      d.num_ = n;
      d.den_ = m;
      return d;
    }
  }
  d.big_ = std::move(value);
  return d;
}

mpq_class Decimal::toBig() const {
  if (big_) return *big_;
  mpq_class q;
  mpz_set_si(q.get_num_mpz_t(), num_);
  mpz_set_ui(q.get_den_mpz_t(), den_);
  return q;
}

bool Decimal::operator==(const Decimal& other) const {
  if (big_ || other.big_) return big_ && other.big_ && *big_ == *other.big_;
  return num_ == other.num_ && den_ == other.den_;
}

Decimal::Decimal(std::int64_t value) {
  if (magnitude(value) < kSmallLimit)
    num_ = value;
  else
    big_ = mpq_class(toMpz(value));
}

Decimal Decimal::parse(std::string_view text) {
  // Most texts are short plain numbers: read them without building a digit string. Any
  // other text (more than 18 digits, a malformed one, a value beyond the small form) is
  // left to the full reader below, which gives the same value or the same error.
  {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::uint64_t mantissa = 0;
    std::size_t digitCount = 0;
    long fractionDigits = 0;
    while (at < text.size() && isDigit(text[at])) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[at++] - '0');
      ++digitCount;
    }
    if (at < text.size() && text[at] == '.') {
      ++at;
      while (at < text.size() && isDigit(text[at])) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[at++] - '0');
        ++digitCount;
        ++fractionDigits;
      }
    }
    long exponent = 0;
    bool plain = digitCount != 0 && digitCount <= static_cast<std::size_t>(kMaxSmallPower);
    if (plain && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      ++at;
      bool negativeExponent = false;
      if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negativeExponent = text[at++] == '-';
      const std::size_t start = at;
      while (plain && at < text.size() && isDigit(text[at])) {
        exponent = exponent * 10 + (text[at++] - '0');
        plain = exponent <= kMaxExponent;
      }
      plain = plain && at != start;
      if (negativeExponent) exponent = -exponent;
    }
    const long shift = exponent - fractionDigits;
    if (plain && at == text.size() && shift >= -kMaxSmallPower && shift <= kMaxSmallPower) {
      const Int128 signedMantissa = negative ? -Int128(mantissa) : Int128(mantissa);
      Decimal d;
      const bool fits = shift >= 0 ? reduce(signedMantissa * kPow10[shift], 1, d.num_, d.den_)
                                   : reduce(signedMantissa, kPow10[-shift], d.num_, d.den_);
      if (fits) return d;
    }
  }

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

  const long shift = exponent - fractionDigits;
  if (digits.size() <= static_cast<std::size_t>(kMaxSmallPower) && shift >= -kMaxSmallPower &&
      shift <= kMaxSmallPower) {
    std::uint64_t mantissa = 0;
    for (char c : digits) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    const Int128 signedMantissa = negative ? -Int128(mantissa) : Int128(mantissa);
    Decimal d;
    const bool fits = shift >= 0 ? reduce(signedMantissa * kPow10[shift], 1, d.num_, d.den_)
                                 : reduce(signedMantissa, kPow10[-shift], d.num_, d.den_);
    if (fits) return d;
  }

  mpz_class mantissa(digits, 10);
  if (negative) mantissa = -mantissa;
  if (shift >= 0) return fromBig(mpq_class(mantissa * pow10(static_cast<unsigned long>(shift))));
  return fromBig(fromParts(std::move(mantissa), pow10(static_cast<unsigned long>(-shift))));
}

Decimal Decimal::fromDouble(double value) {
  if (!std::isfinite(value)) {
    badNumber(std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity"));
  }
  // A double that is a multiple of 10^-k with few digits (whole amounts, cents) is read
  // without its text. While |m| < 2^50, the double's rounding interval is narrower than
  // half of 10^-k, so at most one multiple of 10^-k lies in it, and m = round(value * 10^k)
  // finds it; m / 10^k, divided once and so correctly rounded, gives back `value` exactly
  // when it does. The smallest such k is the shortest round-trip text's own value.
  constexpr double kLimit = 0x1p50;
  constexpr double kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  for (std::size_t k = 0; k < std::size(kScales); ++k) {
    const double scaled = value * kScales[k];
    if (!(std::fabs(scaled) < kLimit)) break;
    const double m = std::nearbyint(scaled);
    if (m / kScales[k] == value) {
      Decimal d;
      if (k == 0)
        d.num_ = static_cast<std::int64_t>(m);  // a whole number is in lowest terms over 1
      else
        reduce(static_cast<std::int64_t>(m), kPow10[k], d.num_, d.den_);
      return d;
    }
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

Decimal Decimal::operator+(const Decimal& other) const {
  if (!big_ && !other.big_) {
    // Over the least common denominator; every term stays below 2^124.
    const std::uint64_t g = static_cast<std::uint64_t>(gcd(den_, other.den_));
    const std::uint64_t mine = other.den_ / g;  // multiplies this numerator
    const std::uint64_t theirs = den_ / g;      // multiplies the other numerator
    Decimal d;
    if (reduce(Int128(num_) * mine + Int128(other.num_) * theirs, UInt128(den_) * mine, d.num_,
               d.den_))
      return d;
  }
  return fromBig(mpq_class(toBig() + other.toBig()));
}

Decimal Decimal::operator-(const Decimal& other) const {
  if (!big_ && !other.big_) {
    Decimal negated;
    negated.num_ = -other.num_;
    negated.den_ = other.den_;
    return *this + negated;
  }
  return fromBig(mpq_class(toBig() - other.toBig()));
}

Decimal Decimal::operator*(const Decimal& other) const {
  if (!big_ && !other.big_) {
    Decimal d;
    if (reduce(Int128(num_) * other.num_, UInt128(den_) * other.den_, d.num_, d.den_)) return d;
  }
  return fromBig(mpq_class(toBig() * other.toBig()));
}

Decimal Decimal::divide(const Decimal& divisor) const {
  if (divisor.isZero()) throw ArithmeticError("Division by zero");
  if (!big_ && !divisor.big_) {
    // (a/b) / (c/d) = a·d / b·c, the sign carried by the numerator.
    Int128 n = Int128(num_) * divisor.den_;
    UInt128 m = UInt128(den_) * magnitude(divisor.num_);
    if (divisor.num_ < 0) n = -n;
    const UInt128 g = gcd(magnitude(n), m);
    n /= static_cast<Int128>(g);
    m /= g;
    UInt128 rest = m >> trailingZeros(m);
    while (rest % 5 == 0) rest /= 5;
    Decimal d;
    if (rest == 1) {
      if (reduce(n, m, d.num_, d.den_)) return d;
    } else if (magnitude(n) < (UInt128(1) << 90)) {
      // No finite expansion: cut toward zero at kDivisionDigits fraction digits.
      const std::uint64_t scale = kPow10[kDivisionDigits];
      if (reduce(n * static_cast<Int128>(scale) / static_cast<Int128>(m), scale, d.num_, d.den_))
        return d;
    }
  }
  mpq_class quotient = toBig() / divisor.toBig();
  if (hasFiniteExpansion(quotient)) return fromBig(std::move(quotient));
  const mpz_class scale = pow10(kDivisionDigits);
  mpz_class cut;
  mpz_class scaledNumerator = quotient.get_num() * scale;
  mpz_tdiv_q(cut.get_mpz_t(), scaledNumerator.get_mpz_t(), quotient.get_den_mpz_t());
  return fromBig(fromParts(std::move(cut), scale));
}

namespace {

// The step (-1, 0 or +1) that rounds t + f toward the mode's choice: t is cut toward zero,
// f the discarded fraction (not zero), away its sign and half its size against 1/2.
int roundingStep(int mode, int away, int half, bool tIsOdd) {
  switch (mode) {
    case Decimal::kUp:
      return away;
    case Decimal::kDown:
      return 0;
    case Decimal::kCeiling:
      return away > 0 ? 1 : 0;
    case Decimal::kFloor:
      return away < 0 ? -1 : 0;
    case Decimal::kHalfUp:
      return half >= 0 ? away : 0;
    case Decimal::kHalfDown:
      return half > 0 ? away : 0;
    case Decimal::kHalfEven:
      return (half > 0 || (half == 0 && tIsOdd)) ? away : 0;
    case Decimal::kUnnecessary:
      throw ArithmeticError("Rounding necessary");
    default:
      return 0;  // an unknown mode cuts toward zero
  }
}

}  // namespace

Decimal Decimal::round(int scale, int mode) const {
  if (!big_ && scale >= 0 && scale <= kMaxSmallPower) {
    const std::uint64_t factor = kPow10[scale];
    if (factor % den_ == 0) return *this;  // already at most `scale` fraction digits
    // x = value * 10^scale = scaled / den_ = t + r / den_, both cut toward zero.
    const Int128 scaled = Int128(num_) * factor;
    const Int128 t = scaled / Int128(den_);
    const Int128 r = scaled % Int128(den_);
    const int away = r > 0 ? 1 : -1;
    const UInt128 twice = magnitude(r) * 2;
    const int half = twice < den_ ? -1 : (twice == den_ ? 0 : 1);
    const Int128 rounded = t + roundingStep(mode, away, half, (t & 1) != 0);
    Decimal d;
    if (reduce(rounded, factor, d.num_, d.den_)) return d;
  }

  const mpq_class value = toBig();
  const mpz_class factor = pow10(static_cast<unsigned long>(std::abs(scale)));
  const mpq_class x = scale >= 0 ? mpq_class(value * factor) : mpq_class(value / factor);

  mpz_class t, r;  // x = t + r/den, both cut toward zero, r has the sign of x
  mpz_tdiv_qr(t.get_mpz_t(), r.get_mpz_t(), x.get_num_mpz_t(), x.get_den_mpz_t());
  if (r == 0) return *this;

  const int away = sgn(r);
  const int half = cmp(mpz_class(abs(r) * 2), x.get_den());  // |f| against 1/2
  const int increment = roundingStep(mode, away, half, mpz_odd_p(t.get_mpz_t()) != 0);
  mpz_class rounded = t + increment;
  if (scale >= 0) return fromBig(fromParts(std::move(rounded), factor));
  return fromBig(mpq_class(rounded * factor));
}

std::string Decimal::toString() const {
  if (!big_) {
    // den_ = 2^a 5^b: the value has max(a, b) fraction digits.
    const int twos = __builtin_ctzll(den_);
    std::uint64_t rest = den_ >> twos;
    int fives = 0;
    while (rest % 5 == 0) {
      rest /= 5;
      ++fives;
    }
    const int k = std::max(twos, fives);
    if (rest == 1 && k <= kMaxSmallPower) {
      const Int128 scaled = Int128(num_) * (kPow10[k] / den_);
      std::string digits;
      appendDigits(magnitude(scaled), digits);
      return fixedPoint(scaled < 0, std::move(digits), static_cast<unsigned long>(k));
    }
  }
  return bigToString();
}

std::string Decimal::bigToString() const {
  const mpq_class value = toBig();
  const mpz_class& den = value.get_den();
  const unsigned long k = std::max(factorCount(den, 2), factorCount(den, 5));
  mpz_class scaled = value.get_num() * (pow10(k) / den);
  const bool negative = scaled < 0;
  return fixedPoint(negative, mpz_class(abs(scaled)).get_str(), k);
}

double Decimal::toDouble() const {
  // Both exact as doubles: one division rounds the quotient to nearest, ties to even, as
  // reading its exact text does.
  constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
  if (!big_ && magnitude(num_) <= kExact && den_ <= kExact)
    return static_cast<double>(num_) / static_cast<double>(den_);
  const std::string text = toString();
  double result = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (ec == std::errc::result_out_of_range) {
    const bool tiny = cmp(abs(toBig()), 1) < 0;
    const double size = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return sign() < 0 ? -size : size;
  }
  return result;
}

}  // namespace pelmo
