// Printer text encoding: UTF-8 text to CP949 bytes, one character at a time, and back.
//
// CP949 is byte-identical to EUC-KR wherever EUC-KR has the character and also covers the
// Hangul syllables EUC-KR lacks, so every modern Korean name prints. One encoder holds one
// iconv descriptor: make one per render and use it on one thread. Construction throws
// std::runtime_error when the C library has no CP949 converter.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace pelmo::serviceprint {

class Cp949 {
 public:
  Cp949();
  ~Cp949();
  Cp949(const Cp949&) = delete;
  Cp949& operator=(const Cp949&) = delete;

  // The bytes of one character (one UTF-8 sequence as `nextChar` cuts it); none when
  // CP949 has no such character or the sequence is not valid UTF-8.
  std::optional<std::string> encodeChar(std::string_view character);

  // Cuts the next character off `text` at `pos`: a whole UTF-8 sequence, or a single byte
  // where the text is not valid UTF-8. Advances `pos`; `pos` must be below text.size().
  static std::string_view nextChar(std::string_view text, std::size_t& pos);

  // CP949 bytes to UTF-8 text; bytes that do not decode become U+FFFD. Never throws.
  static std::string decode(std::string_view bytes);

  // The text when it is valid UTF-8, else its bytes decoded as CP949: a text that is
  // always valid UTF-8 (for error messages of unknown origin).
  static std::string toUtf8(std::string_view bytes);
  static bool isValidUtf8(std::string_view text);

 private:
  iconv_t encoder_;
};

}  // namespace pelmo::serviceprint
