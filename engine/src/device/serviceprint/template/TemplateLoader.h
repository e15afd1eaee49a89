// Reads a print template by name from the POS database and splits it into chunks.
//
// A chunk list alternates text and tag chunks, opening and closing with a text chunk
// (either may be empty). A tag chunk is the inner text of "<@@ ... @@>" behind the marker
// "@@CHANGE_VAR@@". Nothing is cached: every load reads the row again. Engine thread
// (database); errors are std::runtime_error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmo::serviceprint {

class TemplateLoader {
 public:
  static constexpr std::string_view kTagMarker = "@@CHANGE_VAR@@";

  // The chunks of the named template; fails with "Template(NAME) not found" when no live
  // row has that name.
  static std::vector<std::string> loadFileTemplate(const std::string& name);
  // The chunks of the first row with that name whose state is not deleted ("99"), with
  // every carriage return removed; none when there is no such row.
  static std::optional<std::vector<std::string>> loadFromDB(const std::string& name);
  // Fails when a tag opener has no closer after it.
  static std::vector<std::string> parseTemplate(std::string_view text);
};

}  // namespace pelmo::serviceprint
