// The term lookup of CommonUtil, apart from the rest so the plain helpers need no database.
#include <charconv>
#include <stdexcept>
#include <string>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/BaseBL.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"

namespace pelmo {
namespace {

// Counts UTF-8 characters by skipping continuation bytes, so a four-letter key in a three-byte
// script, 12 bytes long, still counts as 4.
std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
  // from_chars rejects '+', so one is dropped; the rest must be wholly an integer.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> CommonUtil::getI18NText(std::string_view key,
                                                   std::optional<std::string> fallback) {
  if (characterCount(key) != 4) {
    return BasBL::instance().getString(std::string(key), std::move(fallback));
  }
  const auto number = wholeNumber(key);
  // A four-character key that is not a number returns the fallback without any lookup. A number
  // missing from the map gives none, not the fallback.
  if (!number) return fallback;
  try {
    const auto& terms = BaseBL::receiptLang();
    const auto found = terms.find(*number);
    if (found == terms.end()) return std::nullopt;
    return found->second;
  } catch (const std::logic_error& notLoaded) {
    Log::w("CommonUtil", std::string("getI18NText: ") + notLoaded.what());
    return std::nullopt;
  }
}

}  // namespace pelmo
