/*
 * Converts between UTF-8 and CP949 with iconv. Characters are encoded one at a time. Byte strings
 * become UTF-8 either unchanged, when they already are valid UTF-8, or by decoding them as CP949.
 * One validator sets the UTF-8 sequence lengths for encoding, stepping and validation.
 */
#include "device/serviceprint/format/Cp949.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace pelmo::serviceprint {
namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);  // iconv_open failure

// Length of the UTF-8 sequence at text[pos], or 0 when it is not a valid one.
std::size_t sequenceLength(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  std::uint32_t point = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, point = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(pos + i) & 0x3F);
  }
  // Rejects overlong forms, values above 0x10FFFF and surrogates; for example, bytes C0 80 give 0,
  // which is below the two-byte minimum 0x80, so the result is 0.
  if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

Cp949::Cp949() : encoder_(iconv_open("CP949", "UTF-8")) {
  if (encoder_ == kNoDescriptor) throw std::runtime_error("No CP949 text encoder available");
}

Cp949::~Cp949() {
  iconv_close(encoder_);
}

std::optional<std::string> Cp949::encodeChar(std::string_view character) {
  // Only input that is exactly one whole valid sequence is encoded; anything shorter, longer or
  // invalid yields nothing.
  if (character.empty() || sequenceLength(character, 0) != character.size()) return std::nullopt;
  if (character.size() == 1) return std::string(character);  // ASCII is itself
  char out[8];
  char* in = const_cast<char*>(character.data());
  std::size_t inLeft = character.size();
  char* outAt = out;
  std::size_t outLeft = sizeof out;
  // Resets the encoder's conversion state so an earlier failed call cannot affect this character.
  iconv(encoder_, nullptr, nullptr, nullptr, nullptr);
  if (iconv(encoder_, &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) ||
      inLeft != 0) {
    return std::nullopt;
  }
  return std::string(out, static_cast<std::size_t>(outAt - out));
}

std::string_view Cp949::nextChar(std::string_view text, std::size_t& pos) {
  // An invalid byte is taken as a one-byte character, so a loop over the text always moves
  // forward.
  const std::size_t length = std::max<std::size_t>(sequenceLength(text, pos), 1);
  std::string_view character = text.substr(pos, length);
  pos += length;
  return character;
}

bool Cp949::isValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = sequenceLength(text, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string Cp949::decode(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  iconv_t decoder = iconv_open("UTF-8", "CP949");
  // Without a decoder, ASCII bytes are kept and every other byte becomes the replacement sequence.
  if (decoder == kNoDescriptor) {
    std::string out;
    for (char c : bytes)
      out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string(kReplacement);
    return out;
  }
  std::string out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++pos;
      continue;
    }
    // A double-byte character: try the pair, else replace the lead byte alone.
    char buffer[8];
    char* in = const_cast<char*>(bytes.data() + pos);
    // A lead byte at the end of the input has no partner byte; with only one byte left the pair is
    // not tried and that byte is replaced.
    std::size_t inLeft = std::min<std::size_t>(2, bytes.size() - pos);
    char* outAt = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    if (inLeft == 2 &&
        iconv(decoder, &in, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) &&
        inLeft == 0) {
      out.append(buffer, static_cast<std::size_t>(outAt - buffer));
      pos += 2;
    } else {
      out += kReplacement;
      ++pos;
    }
  }
  iconv_close(decoder);
  return out;
}

std::string Cp949::toUtf8(std::string_view bytes) {
  // Text that is already valid UTF-8 is returned unchanged, even when its bytes were meant as
  // CP949.
  if (isValidUtf8(bytes)) return std::string(bytes);
  return decode(bytes);
}

}  // namespace pelmo::serviceprint
