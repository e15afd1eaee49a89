// What the fiscal commands need of printing: the binding map and plain text of a fiscal
// ticket and of an X/Z report (the binding-map builder and its fiscal renderers), and the
// receipt printer (the print service: `receiptPrint` waits for the printer and fails with
// its message when it refuses a page). Tests replace the printer through `Crm`'s
// constructor. Engine thread only.
#pragma once

#include <asio.hpp>
#include <string>

#include "ext/webkassa/WebKassaMessages.h"
#include "pelmo/Json.h"

namespace pelmo {

class CrmPrinter {
 public:
  virtual ~CrmPrinter() = default;
  // The engine's one printer of fiscal documents.
  static CrmPrinter& instance();

  virtual Json ticketMap(const webkassa::CheckOperationRequest& request,
                         const webkassa::CheckOperationResponse& reply, bool isCopy,
                         const std::string& payMethodCode);
  virtual std::string ticketText(const Json& map);
  virtual Json reportMap(const webkassa::ZXReportResponse& reply, const std::string& payMethodCode);
  virtual std::string reportText(const Json& map);
  virtual asio::awaitable<void> receiptPrint(Json map);
  virtual void nextPrint();
};

}  // namespace pelmo
