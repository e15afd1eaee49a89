// Console logging with a level letter and a tag: "D:[Tag]message".
//
// Texts longer than 900 characters are printed as consecutive lines of at most
// 900 characters, so a console or log collector with a line limit never cuts one.
// The output goes through a replaceable sink (standard error by default) so a test
// or a tool can capture every line. Thread-safe: a line is written whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pelmo {

class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;

  static void d(std::string_view tag, std::string_view message);
  static void i(std::string_view tag, std::string_view message);
  static void w(std::string_view tag, std::string_view message);
  static void e(std::string_view tag, std::string_view message);

  // Prints the text as lines of at most kPieceLength characters.
  static void logPrint(std::string_view text);

  // Replaces where lines go; an empty sink restores standard error. Returns the old sink.
  static Sink setSink(Sink sink);

  static constexpr std::size_t kPieceLength = 900;
};

}  // namespace pelmo
