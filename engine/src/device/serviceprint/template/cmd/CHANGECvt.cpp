/*
 * Implements CHANGE. The text bound to CHANGE_KEY is looked up in a table built from the
 * "|"-separated CHANGE_VALUE and CHANGE_DATA lists, and may then be mapped again to a receipt term
 * by its number; DEFAULT_DATA is used when no text results. Unnamed helpers clean table entries,
 * parse whole numbers and read the FIND_DB flag.
 */
#include "device/serviceprint/template/cmd/CHANGECvt.h"

#include <map>
#include <stdexcept>

#include <charconv>

#include "Database/BusinessLogic/BaseBL.h"
#include "Util/Tokenizer.h"
#include "device/serviceprint/template/BuildText.h"

namespace pelmo::serviceprint {
namespace {

// Trims spaces, tabs and line breaks at both ends, then removes every single and double quote
// anywhere, so " 'A' " becomes A.
std::string cleaned(std::string text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.back())) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && isSpace(text[first])) ++first;
  text.erase(0, first);
  std::erase(text, '"');
  std::erase(text, '\'');
  return text;
}

// A whole number, or 0 for anything else.
std::int64_t wholeNumber(std::string_view text) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

bool isOff(const std::string& flag) {
  return flag == "0" || flag == "no" || flag == "false";
}

}  // namespace

std::optional<std::string> CHANGECvt::convert(const Json& map, const Attributes& attributes,
                                              ChunkIterator&) const {
  const std::string* key = attribute(attributes, "CHANGE_KEY");
  if (key == nullptr) throw std::runtime_error("CHANGE without CHANGE_KEY");
  const std::string* values = attribute(attributes, "CHANGE_VALUE");
  const std::string* data = attribute(attributes, "CHANGE_DATA");
  std::optional<std::string> value = BuildText::valueText(map, *key);

  // Either list or a bound value makes the table path mandatory; only when all three are absent
  // does control fall straight to DEFAULT_DATA.
  if (values != nullptr || data != nullptr || value) {
    if (values == nullptr || data == nullptr) {
      throw std::runtime_error("CHANGE needs both CHANGE_VALUE and CHANGE_DATA");
    }
    static const Tokenizer bars({"|"});
    const auto valueTokens = bars.tokenize(*values);
    const auto dataTokens = bars.tokenize(*data);
    if (dataTokens.size() < valueTokens.size()) {
      throw std::runtime_error("CHANGE_DATA has fewer entries than CHANGE_VALUE");
    }
    std::map<std::string, std::string> table;
    for (std::size_t i = 0; i < valueTokens.size(); ++i) {
      // Separator tokens are skipped, and data is read at the same index, so entries pair by
      // position; emplace keeps the first entry for a repeated value.
      if (valueTokens[i].value == "|") continue;
      table.emplace(cleaned(valueTokens[i].value), cleaned(dataTokens[i].value));
    }
    if (!value) throw std::runtime_error("CHANGE_KEY " + *key + " is not bound");
    const auto mapped = table.find(*value);
    value = mapped == table.end() ? std::nullopt : std::optional<std::string>(mapped->second);
    const std::string* findDb = attribute(attributes, "FIND_DB");
    if (findDb != nullptr && !isOff(*findDb)) {
      const auto& terms = BaseBL::receiptLang();
      // A non-numeric or empty mapped value becomes 0 and is looked up as term 0.
      const auto term = terms.find(wholeNumber(value.value_or("")));
      value = term == terms.end() ? std::nullopt : std::optional<std::string>(term->second);
    }
  }
  if (value) return value;
  if (const std::string* fallback = attribute(attributes, "DEFAULT_DATA")) return *fallback;
  throw std::runtime_error("CHANGE found no text for " + *key + " and has no DEFAULT_DATA");
}

}  // namespace pelmo::serviceprint
