// Fills a print template with a binding map, giving printer markup.
//
// Text chunks are copied; "I18N.key" tags give a term's text; "CMD_NAME attr=value ..."
// tags run a command (IF, CHANGE, LIST, BARCODE, RULE), and the line break right after a
// command is dropped; any other tag is a binding key whose value is written ("N/A" when
// unbound or none). A failing command writes "Format Err[template][error]" in its place
// and the render goes on. Binding maps are JSON objects. Stateless; engine thread (it
// reads templates and terms from the POS database). A template that cannot be loaded
// fails the render with std::runtime_error. Templates (LIST) and IF and CHANGE commands
// nest at most 16 deep: deeper, the outermost command of the nest is replaced by the
// format error of the template it stands in.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "device/serviceprint/template/ChunkIterator.h"
#include "pelmo/Json.h"

namespace pelmo::serviceprint {

class BuildText {
 public:
  using Attributes = std::map<std::string, std::string>;

  // Templates and commands nested beyond the cap. An IF it passes through consumes the rest
  // of its body first, so the render goes on after the outermost IF of the nest.
  struct NestingError : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  static std::string buildTemplate(const std::string& name, const Json& map);
  // Runs one command tag (its inner text without the marker); none when it writes nothing.
  static std::optional<std::string> convertText(const std::string& tag, const Json& map,
                                                ChunkIterator& chunks);

  // --- Pieces shared with the IF command
  static bool isTag(std::string_view chunk);
  static std::string_view tagText(std::string_view chunk);  // a tag chunk without its marker
  // Consumes the chunks of an opened IF's body up to and including its ENDIF.
  static void skipIfBody(ChunkIterator& chunks);
  // Drops one leading "\r\n", "\n\r", "\r" or "\n".
  static void stripLeadingBreak(std::string& text);
  // The text of a term reference "I18N.key"; none when the term has no text.
  static std::optional<std::string> termText(std::string_view tag);
  // The value bound to the key; null when unbound or bound to none.
  static const Json* bound(const Json& map, const std::string& key);
  // A bound value as text: none when unbound or none; a text as it is; any other value
  // as its JSON form.
  static std::optional<std::string> valueText(const Json& map, const std::string& key);
};

}  // namespace pelmo::serviceprint
