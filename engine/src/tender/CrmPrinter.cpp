#include "tender/CrmPrinter.h"

#include <fmt/format.h>

#include "Util/Log.h"

namespace pelmo {

using namespace webkassa;

Json CrmPrinter::ticketMap(const CheckOperationRequest& request, const CheckOperationResponse& reply,
                           bool isCopy, const std::string& payMethodCode) {
  Json items = Json::array();
  for (const auto& position : request.Positions) {
    const double amount = position.Price.value_or(0) * position.Count.value_or(0);
    items.push_back(Json{{"ITEM_PRODUCT_NAME", position.PositionName.value_or("")},
                         {"ITEM_QTY", position.Count.value_or(0)},
                         {"ITEM_PRICE", position.Price.value_or(0)},
                         {"ITEM_AMOUNT", amount},
                         {"ITEM_TOTAL_AMOUNT",
                          amount - position.Discount.value_or(0) + position.Markup.value_or(0)}});
  }
  double total = -request.Change.value_or(0);
  for (const auto& payment : request.Payments) total += payment.Sum.value_or(0);
  const CheckOperationResponseData data = reply.Data.value_or(CheckOperationResponseData{});
  return Json{{"ITEM_LIST", items},
              {"TOTAL_AMOUNT", total},
              {"CHECK_NUMBER", data.CheckNumber.value_or("")},
              {"SHIFT_NO", data.ShiftNumber.value_or(0)},
              {"TICKET_URL", data.TicketUrl.value_or("")},
              {"IS_COPY", isCopy ? "true" : "false"},
              {"START", "Receipt"},
              {"PAY_METHOD_CD", payMethodCode}};
}

std::string CrmPrinter::ticketText(const Json& map) {
  std::string text;
  if (map.value("IS_COPY", "") == "true") text += "COPY\n";
  for (const auto& item : map.value("ITEM_LIST", Json::array()))
    text += fmt::format("{} {} x {} = {}\n", item.value("ITEM_PRODUCT_NAME", ""), item.value("ITEM_QTY", 0.0),
                        item.value("ITEM_PRICE", 0.0), item.value("ITEM_TOTAL_AMOUNT", 0.0));
  text += fmt::format("TOTAL {}\nCHECK {} SHIFT {}\n{}\n", map.value("TOTAL_AMOUNT", 0.0),
                      map.value("CHECK_NUMBER", ""), map.value("SHIFT_NO", 0), map.value("TICKET_URL", ""));
  return text;
}

Json CrmPrinter::reportMap(const ZXReportResponse& reply, const std::string& payMethodCode) {
  const ZXReportResponseData data = reply.Data.value_or(ZXReportResponseData{});
  return Json{{"REPORT_NUMBER", data.ReportNumber.value_or(0)},
              {"SHIFT_NO", data.ShiftNumber.value_or(0)},
              {"SUM_IN_CASHBOX", data.SumInCashbox.value_or(0)},
              {"PAY_METHOD_CD", payMethodCode}};
}

std::string CrmPrinter::reportText(const Json& map) {
  return fmt::format("Z REPORT {}\nSHIFT {}\nIN CASHBOX {}\n", map.value("REPORT_NUMBER", 0),
                     map.value("SHIFT_NO", 0), map.value("SUM_IN_CASHBOX", 0.0));
}

asio::awaitable<void> CrmPrinter::receiptPrint(Json map) {
  Log::w("CrmPrinter", "no receipt printer: fiscal ticket not printed (" + map.value("START", "") + ")");
  co_return;
}

void CrmPrinter::nextPrint() {}

}  // namespace pelmo
