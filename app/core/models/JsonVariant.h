// Engine maps to QML values and back; the conversions live in VariantJson.h.
#pragma once

#include "models/VariantJson.h"

namespace kiosk {

inline pelmo::Json toJson(const QVariant& value) { return fromVariant(value); }

}  // namespace kiosk
