#include "EngineDomains.h"

#include <mutex>

#include "device/Device.h"
#include "device/Settings.h"
#include "item/Item.h"
#include "order/Order.h"
#include "pelmo/DomainRegistry.h"
#include "pelmo/PelmoPayApiPluginWindows.h"
#include "sync/Sync.h"

namespace pelmo {

void installEngineDomains() {
  static std::once_flag once;
  std::call_once(once, [] {
    // One line per domain; a slot left empty answers 501 "Bad domain".
    DomainRegistry::install("device", [] { return std::shared_ptr<Domain>(Device::instance()); });
    DomainRegistry::install("item", [] { return std::make_shared<item::Item>(); });
    DomainRegistry::install("order", [] { return std::make_shared<order::Order>(); });
    DomainRegistry::install("settings",
                            [] { return std::shared_ptr<Domain>(Settings::instance()); });
    DomainRegistry::install("sync", [] { return std::make_shared<Sync>(); });
    PelmoPayApiPluginWindows::registerWith();
  });
}

}  // namespace pelmo
