/*
 * Implements the fiscal printing hooks by delegating. The binding maps come from the print-map
 * builder with the cash box code added under "PAY_METHOD_CD", the texts come from its fiscal
 * renderers, and pages go to the print service's receipt printer.
 */
#include "tender/CrmPrinter.h"

#include "Util/BuildConfig.h"
#include "device/serviceprint/CrmPrintMap.h"
#include "device/serviceprint/PrintMapData.h"
#include "device/serviceprint/PrintService.h"

namespace pelmo {

using namespace webkassa;
using serviceprint::CrmPrintMap;
using serviceprint::PrintMapData;
using serviceprint::PrintService;

CrmPrinter& CrmPrinter::instance() {
  static CrmPrinter printer;
  return printer;
}

Json CrmPrinter::ticketMap(const CheckOperationRequest& request, const CheckOperationResponse& reply,
                           bool isCopy, const std::string& payMethodCode) {
  Json map = PrintMapData::instance().getWebKassaReceiptMap(request, reply, isCopy);
  map["PAY_METHOD_CD"] = payMethodCode;
  return map;
}

std::string CrmPrinter::ticketText(const Json& map) { return CrmPrintMap::parseTicketMap(map); }

Json CrmPrinter::reportMap(const ZXReportResponse& reply, const std::string& payMethodCode) {
  Json map = PrintMapData::instance().getXZReportMap(reply);
  map["PAY_METHOD_CD"] = payMethodCode;
  return map;
}

std::string CrmPrinter::reportText(const Json& map) { return CrmPrintMap::parseReportMap(map); }

asio::awaitable<void> CrmPrinter::receiptPrint(Json map) {
  std::optional<Json> document = std::move(map);
  std::string printer = PrintService::kReceipt;
  // In builds with this configuration flag set, the page is printed immediately; the coroutine
  // ends only when the print service's print completes.
  const bool immediate = BuildConfig::IS_ZUVRA;
  co_await PrintService::instance().print(std::move(printer), std::move(document), immediate);
}

void CrmPrinter::nextPrint() { PrintService::instance().nextPrint(); }

}  // namespace pelmo
