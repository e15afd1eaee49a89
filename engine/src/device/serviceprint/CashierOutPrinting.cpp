#include "device/serviceprint/CashierOutPrinting.h"

#include "device/serviceprint/PrintMapData.h"
#include "device/serviceprint/PrintService.h"

namespace pelmo::serviceprint {

asio::awaitable<void> CashierOutPrinting::printFinishBusiness(Json printMap) {
  // Source, map and rendering in one step: no other print can refill the builder between.
  PrintMapData::instance().createFinishBusinessData(printMap);
  std::optional<Json> document = PrintService::finishBusinessMsg();
  std::string printer = PrintService::kReceipt;
  co_await PrintService::instance().print(std::move(printer), std::move(document), true);
}

}  // namespace pelmo::serviceprint
