// The tender domain's fiscal commands: "crmCheck", "crmCheckReceiptPrint",
// "crmMoneyOperation", "crmShiftHistory" and "crmZreport", answered as response maps.
//
// Result codes (callers test for 0, not for 2xx): 0 the operation was done; -1 the
// exchange with the fiscal service or its login failed; -2 the cash box lacks its login
// data; "crmCheckReceiptPrint" alone answers 200. 400 for bad input, 500 for a missing
// cash box or sale data and for every refusal in the service's reply (except a check whose
// only refusal is code 14, a copy). A wrongly typed parameter answers 500 with its error.
//
// The cash box is the first enabled payment method whose type code has "T" as its third
// character; its code is handed to the runner, and the tender's current payment method is
// left as it is. Engine thread only; the printer must outlive the object.
#pragma once

#include <asio.hpp>
#include <optional>
#include <string>

#include "pelmo/Json.h"
#include "tender/CrmPrinter.h"

namespace pelmo {

class Crm {
 public:
  // Prints through the engine's print service.
  Crm() : printer_(CrmPrinter::instance()) {}
  explicit Crm(CrmPrinter& printer) : printer_(printer) {}

  // Dispatches one command by method name; never throws.
  asio::awaitable<Json> invoke(std::string method, std::optional<Json> params);

 private:
  asio::awaitable<Json> crmCheck(const Json& params);
  asio::awaitable<Json> crmCheckReceiptPrint(const Json& params);
  asio::awaitable<Json> crmMoneyOperation(const Json& params);
  asio::awaitable<Json> crmShiftHistory(const Json& params);
  asio::awaitable<Json> crmZreport();

  CrmPrinter& printer_;
};

// The error lines of a reply's "Errors" whose codes are not tolerated:
// "[code] : text\n" each.
std::string checkWebKassaError(const Json& errors, std::initializer_list<int> tolerated);

}  // namespace pelmo
