/*
 * Renders a template's chunks into markup. buildTemplate walks the chunk list from TemplateLoader:
 * it copies text, resolves term tags and bound variables itself, and hands command tags to
 * convertText. convertText parses the attributes and passes the same ChunkIterator to the named
 * converter, so IF can consume its own body. A thread-local counter, shared by templates and by IF
 * and CHANGE commands, caps nesting at kMaxNesting, and Nesting guards raise and lower it. A
 * command's exception is written in place as a format error. A loading failure, raised outside the
 * try, reaches the caller.
 */
#include "device/serviceprint/template/BuildText.h"

#include <exception>
#include <stdexcept>

#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/TLog.h"
#include "Util/Tokenizer.h"
#include "device/serviceprint/template/TemplateLoader.h"
#include "device/serviceprint/template/cmd/BARCODECvt.h"
#include "device/serviceprint/template/cmd/CHANGECvt.h"
#include "device/serviceprint/template/cmd/IFCvt.h"
#include "device/serviceprint/template/cmd/LISTCvt.h"
#include "device/serviceprint/template/cmd/RULECvt.h"

namespace pelmo::serviceprint {
namespace {

// The two prefixes sort a tag in buildTemplate; a tag with neither prefix is a binding key.
constexpr std::string_view kTermPrefix = "I18N.";
constexpr std::string_view kCommandPrefix = "CMD_";
// LIST renders templates inside templates and IF reads commands inside its body, each a
// level deeper on the stack: a template that lists itself, or a template of IFs nested
// thousands deep, must fail, not exhaust the stack. Templates and commands share the cap.
constexpr int kMaxNesting = 16;
// One counter per thread, so renders on different threads nest independently. Nesting guards keep
// it balanced even when a command throws.
thread_local int nesting = 0;

// Each line break becomes one space, with "\r\n" or "\n\r" counted as a single break. This lets a
// command tag split over lines parse as one line; for example "CMD_IF\r\nHAVE_KEY=A" becomes
// "CMD_IF HAVE_KEY=A".
std::string lineBreaksToSpaces(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      const char pair = c == '\r' ? '\n' : '\r';
      if (i + 1 < text.size() && text[i + 1] == pair) ++i;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Only space, tab, CR and LF count as blanks here.
std::string trim(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The five known commands. Any other name gives nullptr, which convertText reports as an unknown
// command.
const ConvertTxt* converter(std::string_view name) {
  if (name == "BARCODE") return &BARCODECvt::instance();
  if (name == "CHANGE") return &CHANGECvt::instance();
  if (name == "IF") return &IFCvt::instance();
  if (name == "LIST") return &LISTCvt::instance();
  if (name == "RULE") return &RULECvt::instance();
  return nullptr;
}

// Holds one nesting level for its lifetime. The check runs before the increment, so a refused
// level leaves the counter unchanged and no destructor runs for it.
struct Nesting {
  explicit Nesting(const std::string& what) {
    if (nesting >= kMaxNesting) throw BuildText::NestingError(what + " nested too deeply");
    ++nesting;
  }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  ~Nesting() { --nesting; }
};

// Whether the tag opens an IF, which reads chunks up to its ENDIF (an IF without
// attributes fails before it reads any).
bool opensIf(std::string_view tag) {
  // The separator check keeps a name such as CMD_IFX from counting as an opening IF.
  constexpr std::string_view kIf = "CMD_IF";
  return tag.starts_with(kIf) && tag.size() > kIf.size() &&
         (tag[kIf.size()] == ' ' || tag[kIf.size()] == '\r' || tag[kIf.size()] == '\n');
}

}  // namespace

bool BuildText::isTag(std::string_view chunk) {
  return chunk.starts_with(TemplateLoader::kTagMarker);
}

std::string_view BuildText::tagText(std::string_view chunk) {
  return chunk.substr(TemplateLoader::kTagMarker.size());
}

void BuildText::stripLeadingBreak(std::string& text) {
  if (text.starts_with("\r\n") || text.starts_with("\n\r")) {
    text.erase(0, 2);
  } else if (text.starts_with('\r') || text.starts_with('\n')) {
    text.erase(0, 1);
  }
}

void BuildText::skipIfBody(ChunkIterator& chunks) {
  // open counts the IFs opened inside the body. An ENDIF at depth 0 ends the skip, and any other
  // ENDIF closes the innermost open IF. For "IF a IF b ENDIF ENDIF": open becomes 1, the first
  // ENDIF takes it back to 0, and the second ENDIF returns. ELSE tags are passed over. Without a
  // matching ENDIF, every remaining chunk is consumed.
  int open = 0;
  while (chunks.hasNext()) {
    const std::string chunk = chunks.next();
    if (!isTag(chunk)) continue;
    const std::string_view tag = tagText(chunk);
    if (opensIf(tag)) {
      ++open;
    } else if (tag.starts_with("ENDIF") && open-- == 0) {
      return;
    }
  }
}

std::optional<std::string> BuildText::termText(std::string_view tag) {
  // The key after "I18N." also serves as the fallback text passed to getI18NText.
  const std::string key(tag.substr(kTermPrefix.size()));
  return CommonUtil::getI18NText(key, key);
}

const Json* BuildText::bound(const Json& map, const std::string& key) {
  // A map that is not a JSON object binds nothing. A key bound to JSON null counts as unbound, the
  // same as a missing key.
  if (!map.is_object()) return nullptr;
  const auto found = map.find(key);
  if (found == map.end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<std::string> BuildText::valueText(const Json& map, const std::string& key) {
  if (!map.is_object()) return std::nullopt;
  const auto found = map.find(key);
  if (found == map.end() || found->is_null()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  // Non-text values are dumped compactly without ASCII escaping, and invalid UTF-8 is replaced
  // instead of throwing. For example, 42 gives "42" and true gives "true".
  return found->dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string BuildText::buildTemplate(const std::string& name, const Json& map) {
  // Every template level counts against the shared cap, so a template that lists itself fails at a
  // fixed depth instead of recursing without end.
  Nesting guard("Template(" + name + ")");
  const std::vector<std::string> chunkList = TemplateLoader::loadFileTemplate(name);
  ChunkIterator chunks(chunkList);
  std::string out;
  bool stripNext = false;
  while (chunks.hasNext()) {
    std::string chunk = chunks.next();
    // Only the chunk right after a command loses its leading line break. The exchange also clears
    // the flag, so no later chunk is stripped.
    if (std::exchange(stripNext, false)) stripLeadingBreak(chunk);
    if (!isTag(chunk)) {
      out += chunk;
      continue;
    }
    const std::string tag(tagText(chunk));
    if (tag.starts_with(kTermPrefix)) {
      // A term without text writes nothing.
      out += termText(tag).value_or("");
    } else if (tag.starts_with(kCommandPrefix)) {
      // Any std::exception from a command, NestingError included, is printed in place. The loop
      // then goes on with whatever chunks the command left unread.
      try {
        if (auto text = convertText(tag, map, chunks)) out += *text;
      } catch (const std::exception& error) {
        Log::e("BuildText", std::string("Exception: ") + error.what());
        out += "Format Err[" + name + "][" + error.what() + "]";
      }
      // Set after a failed command too, so the command's line break is dropped either way.
      stripNext = true;
    } else {
      const Json* value = bound(map, tag);
      if (value == nullptr) {
        out += "N/A";
      } else if (value->is_string()) {
        out += value->get_ref<const std::string&>();
      } else {
        const std::string shown = value->dump(-1, ' ', false, Json::error_handler_t::replace);
        TLog::e("buildTemplate", "ClassCastException : " + tag + " value : " + shown);
        // A whole number prints its JSON text. A boolean, fraction, list or object prints the key
        // itself, after the mismatch has been logged.
        out += value->is_number_integer() ? shown : tag;
      }
    }
  }
  return out;
}

std::optional<std::string> BuildText::convertText(const std::string& tag, const Json& map,
                                                  ChunkIterator& chunks) {
  // Line breaks become spaces before the first space is searched for, so a name followed directly
  // by a newline still splits off its attributes.
  const std::string text = lineBreaksToSpaces(tag);
  const std::size_t space = text.find(' ');
  if (space == std::string::npos) {
    throw std::runtime_error("Command without attributes: " + text);
  }
  // Callers pass tags that start with "CMD_". The name runs from after that prefix to the first
  // space, so "CMD_LIST TEMPLATE=ROW" gives LIST.
  const std::string name = text.substr(kCommandPrefix.size(), space - kCommandPrefix.size());
  Attributes attributes;
  static const Tokenizer tokenizer;
  // Each token is trimmed, and empty ones are skipped. All single and double quotes are removed
  // anywhere in the token. A token without '=' is logged and dropped, and a repeated key keeps its
  // last value.
  for (const Token& token : tokenizer.tokenize(std::string_view(text).substr(space))) {
    std::string piece = trim(token.value);
    if (piece.empty()) continue;
    std::erase(piece, '"');
    std::erase(piece, '\'');
    const std::size_t equals = piece.find('=');
    if (equals == std::string::npos) {
      Log::e("BuildText", "formatErr Exception: attribute without \"=\": " + piece);
      continue;
    }
    // Splits at the first '=', so a value may itself contain '=': "A=b=c" binds A to "b=c".
    attributes[piece.substr(0, equals)] = piece.substr(equals + 1);
  }
  const ConvertTxt* command = converter(name);
  if (command == nullptr) throw std::runtime_error("Unknown command " + name);
  // Only IF and CHANGE take a level here; LIST counts through the template it renders.
  std::optional<Nesting> guard;
  if (name == "IF" || name == "CHANGE") {
    // An IF refused at the cap first consumes its body up to its ENDIF, so the render resumes
    // after that ENDIF rather than inside the body. The emplace then throws NestingError.
    if (name == "IF" && nesting >= kMaxNesting) skipIfBody(chunks);
    guard.emplace(name);
  }
  // The guard stays up for the whole conversion, so commands that IF reads from its body run one
  // level deeper.
  return command->convert(map, attributes, chunks);
}

}  // namespace pelmo::serviceprint
