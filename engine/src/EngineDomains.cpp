#include "EngineDomains.h"

#include <mutex>

#include "device/serviceprint/ServiceOrderPrinting.h"
#include "grpc/GRpcCatalogServer.h"
#include "inventory/Inventory.h"
#include "item/Item.h"
#include "order/Order.h"
#include "pelmo/DomainRegistry.h"
#include "sync/S3ImageStore.h"
#include "sync/Sync.h"

namespace pelmo {

void installEngineDomains() {
  static std::once_flag once;
  std::call_once(once, [] {
    // One line per domain; a slot left empty answers 501 "Bad domain".
    DomainRegistry::install("item", [] { return std::make_shared<item::Item>(); });
    DomainRegistry::install("order", [] { return std::make_shared<order::Order>(); });
    DomainRegistry::install("sync", [] { return std::make_shared<Sync>(); });
    DomainRegistry::install("inventory", [] { return std::make_shared<inventory::Inventory>(); });
    // The item domain edits the catalogue on the real back office and reads pictures from
    // the object store.
    item::setCatalogServer(std::make_shared<GRpcCatalogServer>());
    item::setImageStore(std::make_shared<S3ImageStore>());
    // Orders print through the print service.
    serviceprint::installPrinting();
  });
}

}  // namespace pelmo
