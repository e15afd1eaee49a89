/*
 * Turns a template row from the database into a chunk list. loadFileTemplate wraps loadFromDB and
 * turns a missing row into an exception; loadFromDB reads the row's text, drops carriage returns
 * and hands it to parseTemplate, which splits it at the tag delimiters.
 */
#include "device/serviceprint/template/TemplateLoader.h"

#include <stdexcept>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Dao/TemplateItemDao.h"
#include "Util/Log.h"

namespace pelmo::serviceprint {
namespace {

constexpr std::string_view kOpener = "<@@";
constexpr std::string_view kCloser = "@@>";

}  // namespace

std::vector<std::string> TemplateLoader::loadFileTemplate(const std::string& name) {
  auto chunks = loadFromDB(name);
  if (!chunks) throw std::runtime_error("Template(" + name + ") not found");
  return std::move(*chunks);
}

std::optional<std::vector<std::string>> TemplateLoader::loadFromDB(const std::string& name) {
  Log::d("TemplateLoader", "Template DB Loading[" + name + "]");
  // Catalogue lookups are not served by the item logic yet: read the row directly.
  const auto rows = BaseBL::templateItemDao().findAllByNameAndStateCode(name, "99");
  if (rows.empty()) return std::nullopt;
  // Only the first matching row is used; a null template column becomes empty text, which parses
  // to one empty text chunk.
  std::string text = rows.front().template_.value_or("");
  std::erase(text, '\r');
  return parseTemplate(text);
}

std::vector<std::string> TemplateLoader::parseTemplate(std::string_view text) {
  std::vector<std::string> chunks;
  std::size_t at = 0;
  while (true) {
    const std::size_t opener = text.find(kOpener, at);
    if (opener == std::string_view::npos) {
      chunks.emplace_back(text.substr(at));
      return chunks;
    }
    // The text before the opener is pushed even when empty, so text and tag chunks keep
    // alternating; e.g. "<@@A@@>x" gives "", the marker plus "A", then "x".
    chunks.emplace_back(text.substr(at, opener - at));
    const std::size_t inner = opener + kOpener.size();
    const std::size_t closer = text.find(kCloser, inner);
    if (closer == std::string_view::npos) {
      throw std::runtime_error("Template tag without \"@@>\" at character " +
                               std::to_string(opener));
    }
    chunks.push_back(std::string(kTagMarker) + std::string(text.substr(inner, closer - inner)));
    at = closer + kCloser.size();
  }
}

}  // namespace pelmo::serviceprint
