// Engine maps to and from the QVariant forms that QML reads and writes.
#pragma once

#include <QVariant>

#include "pelmo/Json.h"

namespace kiosk {

// Objects become QVariantMap, arrays QVariantList, null an invalid QVariant.
QVariant toVariant(const pelmo::Json& value);
// The reverse; values JSON cannot hold become null.
pelmo::Json toJson(const QVariant& value);

}  // namespace kiosk
