/*
 * Turns a laid-out page into printer bytes, and those bytes back into readable text for the log;
 * the layout from PrintFormat and the bytes written here agree character for character.
 */
#include "device/serviceprint/format/EpsonPrintFormat.h"

#include <string>

#include "Util/Log.h"

namespace pelmo::serviceprint {
namespace {

constexpr std::uint8_t ESC = 27, GS = 29, LF = 10;

void append(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes) {
  out.insert(out.end(), bytes);
}

}  // namespace

std::vector<std::uint8_t> EpsonPrintFormat::print(std::string_view markup) const {
  if (markup == "<@OPENDRAWER>") return {ESC, 'p', '0', '2', '2'};  // pin 2, 100 ms on/off
  // The same encoder measures each character during layout and writes it here, so counted columns
  // and printed bytes match.
  Cp949 encoder;
  const Page page = formatPage(createPage(markup), encoder);
  std::vector<std::uint8_t> out;
  append(out, {ESC, '@', ESC, 't', 255});
  for (const Line& line : page) {
    for (const Node& node : line.nodes()) {
      switch (node.type) {
        case NodeType::text: {
          const std::string_view text = *node.data;
          for (std::size_t at = 0; at < text.size();) {
            const auto bytes = encoder.encodeChar(Cp949::nextChar(text, at));
            if (bytes) {
              out.insert(out.end(), bytes->begin(), bytes->end());
            } else {
              // fillColumn counts a character with no encoding as one byte times the font factor,
              // so this single '?' keeps the row at full width.
              out.push_back('?');
            }
          }
          break;
        }
        case NodeType::font:
          append(out, {ESC, '!', getFont(node).escN});
          break;
        case NodeType::gsv:
          append(out, {ESC, 'd', 4, GS, 'V', 0});  // feed four lines, full cut
          break;
        // ALIGN, IMAGE, QR, START and END write nothing, so an IMAGE or QR row prints only its
        // line feed.
        default:
          break;
      }
    }
    out.push_back(LF);
  }
  return out;
}

void EpsonPrintFormat::log(const std::vector<std::uint8_t>& bytes) {
  std::string printable;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The scan stops on 'V', the step past it lands on n, and the loop's own increment skips n.
    if (bytes[i] == GS) {  // GS ... V n
      while (i < bytes.size() && bytes[i] != 'V') ++i;
      ++i;
      continue;
    }
    if (bytes[i] == ESC) {  // ESC, then skip to one of ! d t and its parameter
      while (i < bytes.size() && bytes[i] != '!' && bytes[i] != 'd' && bytes[i] != 't') ++i;
      ++i;
      continue;
    }
    printable += static_cast<char>(bytes[i]);
  }
  const std::string text = Cp949::decode(printable);
  std::size_t at = 0;
  // The stream ends in a line feed, so no empty "||" is logged after the last line.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    Log::d("EpsonPrintFormat", "|" + text.substr(at, end - at) + "|");
    at = end + 1;
  }
}

}  // namespace pelmo::serviceprint
