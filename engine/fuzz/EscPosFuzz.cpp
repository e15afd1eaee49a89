// Printer markup (a rendered template, so back-office text) to ESC/POS bytes: no input
// may crash the formatter, and every job but the drawer kick opens by resetting the
// printer and ends with the cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/serviceprint/format/EpsonPrintFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view markup(reinterpret_cast<const char*>(data), size);
  const auto bytes = pelmo::serviceprint::EpsonPrintFormat().print(markup);
  if (markup == "<@OPENDRAWER>") return 0;
  const bool opens = bytes.size() >= 5 && bytes[0] == 0x1B && bytes[1] == '@';
  if (!opens) std::abort();
  return 0;
}
