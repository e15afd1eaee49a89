#include "EngineDomains.h"

#include <mutex>

#include "Database/BusinessLogic/ReportBL.h"
#include "Util/MyPrefs.h"
#include "device/Device.h"
#include "device/Settings.h"
#include "device/serviceprint/ServiceOrderPrinting.h"
#include "grpc/GRpcCatalogServer.h"
#include "inventory/Inventory.h"
#include "item/Item.h"
#include "order/Order.h"
#include "pelmo/DomainRegistry.h"
#include "payment/ExtSend.h"
#include "payment/InterruptedPayment.h"
#include "payment/VanDrivers.h"
#include "pelmo/PelmoPayApiPluginWindows.h"
#include "store/Report.h"
#include "store/Store.h"
#include "grpc/GRpcClient.h"
#include "sync/BackgroundService.h"
#include "sync/DownloadService.h"
#include "sync/S3ImageStore.h"
#include "sync/Sync.h"
#include "tender/Tender.h"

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
    DomainRegistry::install("inventory", [] { return std::make_shared<inventory::Inventory>(); });
    DomainRegistry::install("store", [] { return std::make_shared<store::Store>(); });
    DomainRegistry::install("report", [] { return std::make_shared<store::Report>(); });
    DomainRegistry::install("tender", [] { return std::shared_ptr<Domain>(tender::Tender::instance()); });
    // The item domain edits the catalogue on the real back office and reads pictures from
    // the object store.
    item::setCatalogServer(std::make_shared<GRpcCatalogServer>());
    item::setImageStore(std::make_shared<S3ImageStore>());
    // Platform calls are answered in-process.
    PelmoPayApiPluginWindows::registerWith();
    payment::VanDrivers::registerWithPlatform();
    // Orders print through the print service.
    serviceprint::installPrinting();
    // A payment, void or refund is uploaded at once; a void asks the back office first.
    tender::Tender::neighbours().uploadSales = [](bool withCashier) {
      BackgroundService::startSalesUpload(withCashier);
    };
    tender::Tender::neighbours().isVoidBlocked =
        [](tender::VoidBlockQuery q) -> asio::awaitable<bool> {
      co_return co_await gRpcClient().isVoidBlocked(q.storeId, q.storeTerminalId,
                                                    q.paymentMethodCode,
                                                    q.approvalDatePrimaryPattern, q.amount);
    };
    // A history download rebuilds the daily reports of its sales days.
    DownloadService::reportRebuild() = [](const std::vector<std::string>& days) {
      ReportBL::instance().updateAllDayReportHistory(days);
    };
    // The device start-up of a test run loads the culture (the receipt term maps included)
    // and points the server client; the pay app comes to the front through the
    // payment-intent sender.
    Device::neighbours().initCulture = []() -> asio::awaitable<void> {
      Sync::initCulture();
      co_return;
    };
    Device::neighbours().initGrpc = []() -> asio::awaitable<void> {
      Sync::_initGrpc();
      co_return;
    };
    Device::neighbours().sendIntent = [](std::string api, Json content) -> asio::awaitable<Json> {
      const Reply reply = payment::ExtSend::instance().sendIntent(
          std::move(api), payment::IntentContentRequest::fromJson(content));
      co_return co_await reply.get();
    };
    // The start keeps what a crash left of a card payment before any payment can start.
    Device::neighbours().keepInterruptedPayment = [] {
      payment::InterruptedPayment::keep(MyPrefs::instance());
    };
    // The settings' "payments" are the tender domain's listing.
    Settings::neighbours().paymentMethods = []() -> asio::awaitable<Json> {
      co_return tender::Tender::instance()->getPaymentMethods();
    };
  });
}

}  // namespace pelmo
