// Strict readers of engine maps for the app's models. Nothing is converted between kinds:
// a text "1" is no flag and "60" no integer; an integer widens to a real number. A required
// key that is missing, null or of another kind throws ModelError naming the key.
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

#include "pelmo/Json.h"

namespace kiosk {

class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace json {

// The value under the key, or nullptr when it is absent or null.
const pelmo::Json* find(const pelmo::Json& map, const char* key);
[[noreturn]] void fail(const char* key, const char* kind);

QString text(const pelmo::Json& map, const char* key);
bool flag(const pelmo::Json& map, const char* key);
qint64 integer(const pelmo::Json& map, const char* key);
double real(const pelmo::Json& map, const char* key);
pelmo::Json object(const pelmo::Json& map, const char* key);
pelmo::Json array(const pelmo::Json& map, const char* key);

// Optional forms: absent, null or an empty text read as the given fallback; a value of
// another kind still fails.
QString optText(const pelmo::Json& map, const char* key, const QString& fallback = {});
bool optFlag(const pelmo::Json& map, const char* key, bool fallback = false);
std::optional<qint64> optInteger(const pelmo::Json& map, const char* key);
std::optional<QString> optTextOrNone(const pelmo::Json& map, const char* key);

inline pelmo::Json str(const QString& value) {
  return value.toStdString();
}

// Reads every element of a list with the model's reader; one bad element fails the list.
template <class T>
QList<T> listOf(const pelmo::Json& list) {
  if (!list.is_array()) throw ModelError("the answer is not a list");
  QList<T> out;
  out.reserve(static_cast<qsizetype>(list.size()));
  for (const pelmo::Json& entry : list) out.push_back(T::fromJson(entry));
  return out;
}

}  // namespace json
}  // namespace kiosk
