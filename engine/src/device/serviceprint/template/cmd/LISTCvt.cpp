/*
 * Implements LIST. Each object row of the array bound to DATA_KEY is rendered through
 * BuildText::buildTemplate, with the TEMPLATE name and the row as its binding map, and the outputs
 * are joined. A missing, null or empty list gives empty text, as does a map that is not an object.
 */
#include "device/serviceprint/template/cmd/LISTCvt.h"

#include <stdexcept>

#include "Util/TLog.h"
#include "device/serviceprint/template/BuildText.h"

namespace pelmo::serviceprint {

std::optional<std::string> LISTCvt::convert(const Json& map, const Attributes& attributes,
                                            ChunkIterator&) const {
  const std::string* dataKey = attribute(attributes, "DATA_KEY");
  const std::string* name = attribute(attributes, "TEMPLATE");
  if (dataKey == nullptr || name == nullptr) {
    throw std::runtime_error("LIST needs DATA_KEY and TEMPLATE");
  }
  const auto found = map.is_object() ? map.find(*dataKey) : map.end();
  if (!map.is_object() || found == map.end() || found->is_null()) return std::string();
  if (!found->is_array()) throw std::runtime_error("LIST " + *dataKey + " is not a list");
  if (found->empty()) return std::string();

  const std::string* filterKey = attribute(attributes, "FILTER_KEY");
  const std::string* filterValue = attribute(attributes, "FILTER_VALUE");
  std::string out;
  for (const Json& row : *found) {
    if (!row.is_object())
      throw std::runtime_error("LIST " + *dataKey + " holds a row that is not a map");
    if (filterKey != nullptr || filterValue != nullptr) {
      // The first row that does not match ends the list.
      const auto value =
          filterKey == nullptr ? std::nullopt : BuildText::valueText(row, *filterKey);
      const bool has = filterKey != nullptr && row.contains(*filterKey);
      // With FILTER_VALUE absent, a row matches when FILTER_KEY is present but valueText gives
      // none for it. With only FILTER_VALUE given, no row matches, so the output is empty.
      const bool matches =
          has && (filterValue == nullptr ? !value : value && *value == *filterValue);
      if (!matches) break;
    }
    out += BuildText::buildTemplate(*name, row);
  }
  // Empty output is logged for these two data keys but is still returned.
  if (out.empty() && *dataKey == "KITCHEN_ORDER_ITEM_LIST")
    TLog::e("LISTCvt", "No kitchen order items");
  if (out.empty() && *dataKey == "ORDER_ITEM_LIST") TLog::e("LISTCvt", "No order items");
  return out;
}

}  // namespace pelmo::serviceprint
