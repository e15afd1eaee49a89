// What the fiscal commands need of printing: the binding map and plain text of a fiscal
// ticket and of an X/Z report, and the receipt printer.
//
// This stand-in builds a reduced binding map and a plain text of its own and has no
// printer; the print service replaces it (through `Crm`'s constructor) once it exists.
// Engine thread only.
#pragma once

#include <asio.hpp>
#include <string>

#include "ext/webkassa/WebKassaMessages.h"
#include "pelmo/Json.h"

namespace pelmo {

class CrmPrinter {
 public:
  virtual ~CrmPrinter() = default;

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
