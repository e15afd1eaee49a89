/*
 * Splits text one UTF-8 character at a time. A character found in the delimiter set ends the
 * current run and becomes its own token; any other character is added to the run.
 * streamTransformer runs tokenize on each text separately and appends the results in order.
 */
#include "Util/Tokenizer.h"

namespace pelmo {
namespace {

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
  // Example: a lead byte of 0xF0 gives 4. Bytes from 0xF8 up fail this test, pass the next one and
  // get 1 there, as do continuation bytes from 0x80 to 0xBF.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

Tokenizer::Tokenizer(const std::set<std::string>& extraDelimiters)
    : delimiters_(extraDelimiters.begin(), extraDelimiters.end()) {
  delimiters_.insert(" ");
  delimiters_.insert("\n");
}

std::vector<Token> Tokenizer::tokenize(std::string_view text) const {
  std::vector<Token> tokens;
  std::string accumulator;
  for (std::size_t at = 0; at < text.size();) {
    // A sequence cut short at the end of the text is clipped to the bytes left, so substr never
    // runs past the text.
    const std::size_t length =
        std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
    const std::string_view character = text.substr(at, length);
    at += length;
    // The set's std::less<> comparator lets the string_view be looked up without building a
    // std::string.
    if (delimiters_.find(character) == delimiters_.end()) {
      accumulator += character;
      continue;
    }
    // The run is flushed before the delimiter so the token order follows the text; an empty run
    // (two delimiters in a row) adds no empty token.
    if (!accumulator.empty()) tokens.push_back(Token{std::move(accumulator)});
    accumulator.clear();
    tokens.push_back(Token{std::string(character)});
  }
  if (!accumulator.empty()) tokens.push_back(Token{std::move(accumulator)});
  return tokens;
}

std::vector<Token> Tokenizer::streamTransformer(const std::vector<std::string>& texts) const {
  std::vector<Token> tokens;
  for (const auto& text : texts) {
    auto part = tokenize(text);
    tokens.insert(tokens.end(), std::make_move_iterator(part.begin()),
                  std::make_move_iterator(part.end()));
  }
  return tokens;
}

}  // namespace pelmo
