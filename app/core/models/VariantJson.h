// Engine maps as QML values and back: what the controllers hand to the screens (basket
// lines, menu entries, option groups) and what the screens hand back.
#pragma once

#include <QVariant>

#include "pelmo/Json.h"

namespace kiosk {

// Maps become QVariantMap, lists QVariantList, null an invalid QVariant.
QVariant toVariant(const pelmo::Json& value);
// The reverse; a whole number held as a real (QML has only reals) becomes an integer, so
// the strict model readers accept it where they want one.
pelmo::Json fromVariant(const QVariant& value);

}  // namespace kiosk
