// Printer markup to the bytes of a 42-column ESC/POS receipt printer.
//
// A job opens with ESC @ and ESC t 255; each laid-out line gives its fonts as ESC ! n, its
// text in CP949 and a closing line feed; GSV feeds four lines and cuts. The markup
// "<@OPENDRAWER>" alone is the drawer kick and nothing else. A character the printer's
// code page lacks prints as "?" in one column, so a receipt never fails over one
// character. Stateless; each call makes its own encoder, so calls may run on any thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "device/serviceprint/format/PrintFormat.h"

namespace pelmo::serviceprint {

class EpsonPrintFormat : public PrintFormat {
 public:
  static constexpr int kColumns = 42;

  EpsonPrintFormat() : PrintFormat(kColumns) {}

  std::vector<std::uint8_t> print(std::string_view markup) const;

  // Writes the printable text of a byte stream to the debug console, one "|line|" per
  // printed line, without the printer's control sequences.
  static void log(const std::vector<std::uint8_t>& bytes);
};

}  // namespace pelmo::serviceprint
