/*
 * Reads typed values out of engine maps, failing with ModelError instead of converting between
 * kinds. Every reader goes through find, which rejects a container that is not a map and treats a
 * null value like an absent key. The required readers then call fail on a missing or wrongly typed
 * value, while the optional readers return their fallback for an absent key.
 */
#include "models/JsonRead.h"

namespace kiosk::json {

// Throws even for an optional key when the container is not a map, so a list in place of a map
// never reads as all defaults.
const pelmo::Json* find(const pelmo::Json& map, const char* key) {
  if (!map.is_object())
    throw ModelError(std::string("not a map where \"") + key + "\" was expected");
  auto at = map.find(key);
  // A null value yields nullptr just like a missing key, so {"sno": null} and {} read alike.
  if (at == map.end() || at->is_null()) return nullptr;
  return &*at;
}

void fail(const char* key, const char* kind) {
  throw ModelError(std::string("\"") + key + "\" is missing or not " + kind);
}

QString text(const pelmo::Json& map, const char* key) {
  const pelmo::Json* value = find(map, key);
  if (!value || !value->is_string()) fail(key, "a text");
  return QString::fromStdString(value->get<std::string>());
}

bool flag(const pelmo::Json& map, const char* key) {
  const pelmo::Json* value = find(map, key);
  if (!value || !value->is_boolean()) fail(key, "a flag");
  return value->get<bool>();
}

qint64 integer(const pelmo::Json& map, const char* key) {
  const pelmo::Json* value = find(map, key);
  if (!value || !value->is_number_integer()) fail(key, "an integer");
  return value->get<qint64>();
}

double real(const pelmo::Json& map, const char* key) {
  const pelmo::Json* value = find(map, key);
  // is_number also accepts integers, so {"price": 5000} reads as 5000.0.
  if (!value || !value->is_number()) fail(key, "a number");
  return value->get<double>();
}

pelmo::Json object(const pelmo::Json& map, const char* key) {
  const pelmo::Json* value = find(map, key);
  if (!value || !value->is_object()) fail(key, "a map");
  return *value;
}

pelmo::Json array(const pelmo::Json& map, const char* key) {
  const pelmo::Json* value = find(map, key);
  if (!value || !value->is_array()) fail(key, "a list");
  return *value;
}

namespace {
// Only optFlag and optInteger use this, so "" counts as absent for flags and integers, while
// optText and optTextOrNone return it as an empty text.
bool emptyText(const pelmo::Json& value) {
  return value.is_string() && value.get_ref<const std::string&>().empty();
}
}  // namespace

QString optText(const pelmo::Json& map, const char* key, const QString& fallback) {
  const pelmo::Json* value = find(map, key);
  if (!value) return fallback;
  if (!value->is_string()) fail(key, "a text");
  return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> optTextOrNone(const pelmo::Json& map, const char* key) {
  const pelmo::Json* value = find(map, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) fail(key, "a text");
  return QString::fromStdString(value->get<std::string>());
}

bool optFlag(const pelmo::Json& map, const char* key, bool fallback) {
  const pelmo::Json* value = find(map, key);
  if (!value || emptyText(*value)) return fallback;
  if (!value->is_boolean()) fail(key, "a flag");
  return value->get<bool>();
}

std::optional<qint64> optInteger(const pelmo::Json& map, const char* key) {
  const pelmo::Json* value = find(map, key);
  if (!value || emptyText(*value)) return std::nullopt;
  if (!value->is_number_integer()) fail(key, "an integer");
  return value->get<qint64>();
}

}  // namespace kiosk::json
