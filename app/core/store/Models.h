// The models held in the store: settings, menu and payment models live in models/; the
// sale list of the admin part keeps the engine's maps until the refund work types it.
#pragma once

#include "models/AppSettingsMd.h"
#include "models/MenuModels.h"

namespace kiosk {

struct TenderListSales {
  pelmo::Json map = pelmo::Json::object();
  bool operator==(const TenderListSales&) const = default;
};

}  // namespace kiosk
