// Engine maps to and from the QVariant forms that QML reads and writes.
#pragma once

#include <QVariant>

#include "models/VariantJson.h"  // toVariant
#include "pelmo/Json.h"

namespace kiosk {

// The reverse; values JSON cannot hold become null.
pelmo::Json toJson(const QVariant& value);

}  // namespace kiosk
