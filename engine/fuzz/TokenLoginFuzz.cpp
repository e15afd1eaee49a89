// The token login's answer from the authentication server: any status and body gives a
// token or one failure line, and no line ever shows the password, however the body
// writes it (as sent, JSON-escaped, deep inside a map).
//
// Input: two bytes of HTTP status (big-endian, taken modulo 600), then the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Util/Log.h"
#include "grpc/Auth.h"

namespace {

constexpr std::string_view kPassword = "Pw-Fuzz-Secret#1";
bool shown = false;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool sinkSet = [] {
    pelmo::Log::setSink([](std::string_view line) {
      if (line.find(kPassword) != std::string_view::npos) shown = true;
    });
    return true;
  }();
  (void)sinkSet;
  if (size < 2) return 0;
  const long status = ((long{data[0]} << 8) | data[1]) % 600;
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  shown = false;
  pelmo::Auth::readReply(status, body, std::string(kPassword));
  if (shown) std::abort();
  return 0;
}
