#include "EngineDomains.h"

#include <mutex>

#include "item/Item.h"
#include "order/Order.h"
#include "pelmo/DomainRegistry.h"

namespace pelmo {

void installEngineDomains() {
  static std::once_flag once;
  std::call_once(once, [] {
    // One line per domain; a slot left empty answers 501 "Bad domain".
    DomainRegistry::install("item", [] { return std::make_shared<item::Item>(); });
    DomainRegistry::install("order", [] { return std::make_shared<order::Order>(); });
  });
}

}  // namespace pelmo
