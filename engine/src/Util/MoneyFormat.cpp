/*
 * Formats a Decimal as sign, prefix, digits grouped in threes, a separator with a fixed number of
 * fraction digits, and suffix. Parses that same shape back into a double.
 */
#include "Util/MoneyFormat.h"

#include <cmath>

namespace pelmo {
namespace {

bool consume(std::string_view& text, std::string_view part) {
  if (!text.starts_with(part)) return false;
  text.remove_prefix(part.size());
  return true;
}

}  // namespace

std::string MoneyFormat::format(const Decimal& value) const {
  const Decimal rounded = value.round(fractionDigits_, Decimal::kHalfUp);
  std::string exact = rounded.toString();
  const bool negative = !exact.empty() && exact.front() == '-';
  if (negative) exact.erase(0, 1);
  const std::size_t point = exact.find('.');
  const std::string whole = exact.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : exact.substr(point + 1);
  // Short fractions are padded with zeros, e.g. with 2 digits, 1.5 gives the fraction "50".
  fraction.resize(static_cast<std::size_t>(fractionDigits_), '0');

  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A separator goes before each digit whose remaining count is a multiple of three, so 1234567
    // with a comma becomes 1,234,567.
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += groupSeparator_;
    grouped += whole[i];
  }
  // The minus sign comes before the prefix, and parse expects the same order.
  std::string out = negative ? "-" : "";
  out += prefix_;
  out += grouped;
  if (fractionDigits_ > 0) {
    out += decimalSeparator_;
    out += fraction;
  }
  out += suffix_;
  return out;
}

std::string MoneyFormat::format(double value) const {
  if (std::isnan(value)) return prefix_ + "NaN" + suffix_;
  if (std::isinf(value)) return (value < 0 ? "-" : "") + prefix_ + "\u221E" + suffix_;
  return format(Decimal::fromDouble(value));
}

double MoneyFormat::parse(std::string_view text) const {
  const std::string original(text);
  auto fail = [&]() -> FormatError {
    return FormatError("Unparseable number: \"" + original + "\"");
  };
  std::string plain;
  if (consume(text, "-")) plain += '-';
  if (!consume(text, prefix_)) throw fail();
  if (!text.ends_with(suffix_)) throw fail();
  text.remove_suffix(suffix_.size());
  bool digits = false, sawPoint = false;
  while (!text.empty()) {
    const char c = text.front();
    if (c >= '0' && c <= '9') {
      plain += c;
      digits = true;
      text.remove_prefix(1);
    } else if (!sawPoint && !groupSeparator_.empty() && consume(text, groupSeparator_)) {
      continue;
    } else if (!sawPoint && consume(text, decimalSeparator_)) {
      sawPoint = true;
      plain += '.';
    } else {
      throw fail();
    }
  }
  // A text with no digit, e.g. only the prefix and suffix, is rejected. A trailing point as in
  // "12." is dropped before Decimal::parse.
  if (!digits) throw fail();
  if (plain.back() == '.') plain.pop_back();
  return Decimal::parse(plain).toDouble();
}

}  // namespace pelmo
