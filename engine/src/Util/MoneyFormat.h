// One money number format: a fixed prefix and suffix around a grouped number with a fixed
// count of fraction digits, rounded half away from zero.
//
// The formats are built from fixed tables (CurrencyFormatter), never from the machine's
// locale data, so a receipt prints the same bytes on every installation. A plain value
// type; `format` never throws, `parse` throws FormatError for a text it does not read.
#pragma once

#include <string>
#include <string_view>

#include "Database/Util/Decimal.h"

namespace pelmo {

class MoneyFormat {
 public:
  MoneyFormat() = default;
  MoneyFormat(std::string prefix, std::string suffix, std::string groupSeparator,
              std::string decimalSeparator, int fractionDigits)
      : prefix_(std::move(prefix)),
        suffix_(std::move(suffix)),
        groupSeparator_(std::move(groupSeparator)),
        decimalSeparator_(std::move(decimalSeparator)),
        fractionDigits_(fractionDigits) {}

  // A negative value is written "-" + prefix + digits + suffix.
  std::string format(const Decimal& value) const;
  // Not-a-number and infinities are written as "NaN" and "∞" between prefix and suffix.
  std::string format(double value) const;

  // Reads what `format` writes (an optional "-", the prefix, digits with group separators,
  // the decimal separator and digits, the suffix); a prefix or suffix that is missing or
  // other text makes it throw FormatError.
  double parse(std::string_view text) const;

  const std::string& prefix() const { return prefix_; }
  const std::string& suffix() const { return suffix_; }
  int fractionDigits() const { return fractionDigits_; }

 private:
  std::string prefix_, suffix_, groupSeparator_ = ",", decimalSeparator_ = ".";
  int fractionDigits_ = 2;
};

}  // namespace pelmo
