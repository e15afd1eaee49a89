/*
 * Implements IF. convert reads the chunks after the IF tag through the shared cursor up to ENDIF
 * and builds the then and else branch texts, expanding nested commands, terms and plain bindings.
 * Only afterwards does it evaluate the condition to pick a branch. Because the body is read first,
 * the cursor has already passed ENDIF when the condition or a body binding throws.
 */
#include "device/serviceprint/template/cmd/IFCvt.h"

#include <cctype>
#include <exception>
#include <stdexcept>
#include <vector>

#include "Util/Log.h"
#include "device/serviceprint/template/BuildText.h"

namespace pelmo::serviceprint {
namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return std::string(text);
}

// Whether the condition holds; throws when a plain value is compared with a non-text.
bool condition(const Json& map, const ConvertTxt::Attributes& attributes) {
  const auto key = attributes.find("HAVE_KEY");
  if (key == attributes.end() || !map.is_object() || !map.contains(key->second)) return false;
  const Json& bound = map.at(key->second);
  const auto value = attributes.find("HAVE_VALUE");
  if (value == attributes.end()) return !bound.is_null();
  const std::string& expected = value->second;
  // With a "|", the bound value is compared as text with each trimmed alternative; null compares
  // as "null" and a non-text value as its JSON dump, so 3 matches "2|3". Empty alternatives never
  // match.
  if (expected.find('|') != std::string::npos) {
    const std::string boundText = bound.is_null()     ? "null"
                                  : bound.is_string() ? bound.get<std::string>()
                                                      : bound.dump();
    std::size_t at = 0;
    while (at <= expected.size()) {
      std::size_t bar = expected.find('|', at);
      if (bar == std::string::npos) bar = expected.size();
      const std::string piece = trim(std::string_view(expected).substr(at, bar - at));
      if (!piece.empty() && piece == boundText) return true;
      at = bar + 1;
    }
    return false;
  }
  // Only the attribute is lower-cased, so a bound "Yes" never equals HAVE_VALUE "Yes".
  const std::string wanted = lower(expected);
  if (wanted == "null") return bound.is_null();
  if (wanted == "notnull") return !bound.is_null();
  if (bound.is_null()) return false;
  if (!bound.is_string()) {
    throw std::runtime_error("IF " + key->second + " is not a text");
  }
  return bound.get_ref<const std::string&>() == wanted;
}

}  // namespace

std::optional<std::string> IFCvt::convert(const Json& map, const Attributes& attributes,
                                          ChunkIterator& chunks) const {
  std::optional<std::string> thenText, elseText;
  std::string branch;
  bool inElse = false;
  bool stripNext = true;
  std::optional<std::string> failure;  // reported once the body is consumed
  while (chunks.hasNext()) {
    std::string chunk = chunks.next();
    // The first chunk of the body, and the chunk after each nested command, lose a leading line
    // break.
    if (std::exchange(stripNext, false)) BuildText::stripLeadingBreak(chunk);
    if (!BuildText::isTag(chunk)) {
      branch += chunk;
      continue;
    }
    const std::string tag(BuildText::tagText(chunk));
    if (tag.starts_with("I18N.")) {
      branch += BuildText::termText(tag).value_or("");
    } else if (tag.starts_with("CMD_")) {
      try {
        if (auto text = BuildText::convertText(tag, map, chunks)) branch += *text;
      } catch (const BuildText::NestingError&) {
        BuildText::skipIfBody(chunks);
        throw;
      } catch (const std::exception& error) {
        Log::e("IFCvt", std::string("IFCvt.convert: ") + error.what());
        branch += error.what();
      }
      stripNext = true;
    } else if (tag.starts_with("ELSE")) {
      // Only the first ELSE saves the then-branch; after a later ELSE, text keeps adding to the
      // else-branch.
      if (!inElse) thenText = std::exchange(branch, {});
      inElse = true;
    } else if (tag.starts_with("ENDIF")) {
      if (inElse) {
        BuildText::stripLeadingBreak(branch);
        elseText = std::move(branch);
      } else {
        thenText = std::move(branch);
      }
      // If the chunks run out before ENDIF, the branch being built is dropped, and a branch that
      // was never assigned yields none.
      break;
    } else {
      const auto found = map.is_object() ? map.find(tag) : map.end();
      if (!map.is_object() || found == map.end() || found->is_null()) {
        branch += "N/A";
      } else if (found->is_string()) {
        branch += found->get_ref<const std::string&>();
      } else if (!failure) {
        failure = "IF body binding " + tag + " is not a text";
      }
    }
  }
  if (failure) throw std::runtime_error(*failure);
  if (condition(map, attributes)) return thenText;
  return elseText;
}

}  // namespace pelmo::serviceprint
