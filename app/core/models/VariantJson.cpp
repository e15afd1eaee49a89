/*
 * Converts engine JSON values to QVariant for QML and back by walking each value recursively,
 * without going through text. Maps become QVariantMap and lists QVariantList, and numbers keep
 * their integer, unsigned or real kind. In the other direction a real with no fraction is written
 * as an integer, and a type not handled is tried as a map, then as a list, then as text.
 */
#include "models/VariantJson.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <limits>

namespace kiosk {

QVariant toVariant(const pelmo::Json& value) {
  switch (value.type()) {
    // The resulting QVariantMap iterates in key order, not in the order the keys came in.
    case pelmo::Json::value_t::object: {
      QVariantMap map;
      for (auto it = value.begin(); it != value.end(); ++it) {
        map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
      }
      return map;
    }
    case pelmo::Json::value_t::array: {
      QVariantList list;
      list.reserve(static_cast<qsizetype>(value.size()));
      for (const auto& element : value) list.push_back(toVariant(element));
      return list;
    }
    case pelmo::Json::value_t::string:
      return QString::fromStdString(value.get<std::string>());
    case pelmo::Json::value_t::boolean:
      return value.get<bool>();
    case pelmo::Json::value_t::number_integer:
      return QVariant::fromValue(value.get<qint64>());
    case pelmo::Json::value_t::number_unsigned:
      return QVariant::fromValue(value.get<quint64>());
    case pelmo::Json::value_t::number_float:
      return value.get<double>();
    // Null and any kind not listed become an invalid QVariant.
    default:
      return {};
  }
}

pelmo::Json fromVariant(const QVariant& value) {
  // An invalid or null variant becomes JSON null before its type is looked at.
  if (!value.isValid() || value.isNull()) return nullptr;
  switch (value.typeId()) {
    case QMetaType::QVariantMap: {
      pelmo::Json map = pelmo::Json::object();
      const QVariantMap source = value.toMap();
      for (auto it = source.begin(); it != source.end(); ++it) {
        map[it.key().toStdString()] = fromVariant(it.value());
      }
      return map;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      pelmo::Json list = pelmo::Json::array();
      for (const QVariant& element : value.toList()) list.push_back(fromVariant(element));
      return list;
    }
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
      return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
      return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      constexpr double kExact = 9007199254740992.0;  // 2^53: every whole real below is exact
      // A whole real such as 5000.0 is written as the integer 5000, so strict integer readers
      // accept it; 2.5, infinities, NaN and whole values of 2^53 or more stay real.
      if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < kExact) {
        return static_cast<qint64>(number);
      }
      return number;
    }
    case QMetaType::QString:
      return value.toString().toStdString();
    default:
      // Other types are tried as a map, then as a list, and otherwise fall back to their text
      // form.
      if (value.canConvert<QVariantMap>()) return fromVariant(QVariant(value.toMap()));
      if (value.canConvert<QVariantList>()) return fromVariant(QVariant(value.toList()));
      return value.toString().toStdString();
  }
}

}  // namespace kiosk
