/*
 * Converts between engine JSON values and QVariant by serializing to text with one library and
 * parsing with the other. Each value is wrapped in a one-element array so a bare number or text
 * still forms a document. Null becomes an empty QVariant, and an undefined, null or unparsable
 * value becomes a null Json.
 */
#include "models/JsonVariant.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonValue>

namespace kiosk {

QVariant toVariant(const pelmo::Json& value) {
  if (value.is_null()) return {};
  const std::string text =
      pelmo::Json::array({value}).dump(-1, ' ', false, pelmo::Json::error_handler_t::replace);
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
  return document.array().at(0).toVariant();
}

pelmo::Json toJson(const QVariant& value) {
  const QJsonValue json = QJsonValue::fromVariant(value);
  if (json.isUndefined() || json.isNull()) return nullptr;
  QJsonArray wrapper{json};
  const QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
  const pelmo::Json parsed = pelmo::Json::parse(text.toStdString(), nullptr, false);
  return parsed.is_array() && !parsed.empty() ? parsed[0] : pelmo::Json();
}

}  // namespace kiosk
