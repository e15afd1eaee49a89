/*
 * Parses the kiosk app's cart JSON into CartOrderHistoryItem values. listFromJson numbers each
 * line and hands it to fromMap, which reads every key through small typed readers. Those readers
 * return none for an absent or null key and throw ApiException 400 through refuse. fromMap then
 * recurses into "option", extending the line's name for nested errors.
 */
#include "Database/Model/CartOrderHistoryItem.h"

#include <string_view>

#include "Util/CommonUtil.h"
#include "pelmo/ApiException.h"

namespace pelmo {
namespace {

[[noreturn]] void refuse(const std::string& where, std::string_view key, std::string_view kind) {
  throw ApiException(400, where + ": \"" + std::string(key) + "\" must be " + std::string(kind));
}

// An absent key and a null value both give nullptr, so every reader treats them alike.
const Json* valueAt(const Json& map, std::string_view key) {
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<std::string> text(const Json& map, std::string_view key, const std::string& where) {
  const Json* value = valueAt(map, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) refuse(where, key, "a text");
  return value->get<std::string>();
}

std::optional<std::int64_t> integer(const Json& map, std::string_view key,
                                    const std::string& where) {
  const Json* value = valueAt(map, key);
  if (!value) return std::nullopt;
  if (!value->is_number_integer()) refuse(where, key, "an integer");
  // is_number_integer also accepts unsigned JSON numbers, so a value above INT64_MAX, such as
  // 9223372036854775808, is refused here rather than converted to int64.
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    refuse(where, key, "an integer");
  return value->get<std::int64_t>();
}

std::optional<bool> flag(const Json& map, std::string_view key, const std::string& where) {
  const Json* value = valueAt(map, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) refuse(where, key, "true or false");
  return value->get<bool>();
}

// Any value, read through its text form; what does not read as a number gives 0.
double number(const Json& map, std::string_view key) {
  auto found = map.find(key);
  // Only an absent key gives 0 directly; null and booleans fall through to their dumped text
  // ("null", "true"), which the tests expect to read as 0.
  if (found == map.end()) return 0;
  if (found->is_number()) return found->get<double>();
  if (found->is_string()) return CommonUtil::toDouble(found->get<std::string>());
  return CommonUtil::toDouble(found->dump());
}

}  // namespace

CartOrderHistoryItem CartOrderHistoryItem::fromMap(const Json& map, const std::string& where) {
  if (!map.is_object()) throw ApiException(400, where + " must be a map");
  CartOrderHistoryItem line;
  line.id = text(map, "id", where);
  line.itemSerialNumber = integer(map, "itemSerialNumber", where);
  line.upperItemSerialNumber = integer(map, "upperItemSerialNumber", where);
  line.itemId = text(map, "itemId", where);
  // "name" and "menuPaymentSerialNumber" (below) are only checked for kind; their values are not
  // kept.
  text(map, "name", where);
  line.price = number(map, "price");
  line.taxExempt = number(map, "taxExempt");
  line.discount = number(map, "discount");
  line.qty = number(map, "qty");
  line.isStorno = flag(map, "isStorno", where);
  line.isDiscountStorno = flag(map, "isDiscountStorno", where);
  line.menuPaymentYn = integer(map, "menuPaymentYn", where);
  integer(map, "menuPaymentSerialNumber", where);
  line.mark = text(map, "mark", where);
  if (const Json* options = valueAt(map, "option")) {
    if (!options->is_array()) refuse(where, "option", "a list of maps");
    std::size_t position = 0;
    for (const Json& option : *options)
      line.option.push_back(fromMap(option, where + " option " + std::to_string(++position)));
  }
  return line;
}

std::vector<CartOrderHistoryItem> CartOrderHistoryItem::listFromJson(const Json& list) {
  std::vector<CartOrderHistoryItem> lines;
  // Null gives no lines; an empty array also gives none, because the loop never runs.
  if (list.is_null()) return lines;
  if (!list.is_array()) throw ApiException(400, "The cart must be a list of maps");
  std::size_t position = 0;
  for (const Json& map : list)
    lines.push_back(fromMap(map, "cart line " + std::to_string(++position)));
  return lines;
}

}  // namespace pelmo
