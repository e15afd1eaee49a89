// The engine domain "report": sales figures over a date range straight from the sales
// tables (amounts and counts, item groups, items), and the cashier-out report of the open
// shift (payments by method and card company, item sales, drawer cash in and out, opening
// balance, settlement amount), which is printed through the installed printer and answered.
// The report always answers: a failed daily-report update, computation or print answers 500
// with the reason.
//
// Every value given to a query (range bounds, item group id) is bound, never written into
// the query text. Bad dates and parameters of the wrong kind fail the command (500 with the
// reason at the facade). Holds no state. Engine thread only.
#pragma once

#include <asio.hpp>
#include <memory>
#include <string>
#include <vector>

#include "pelmo/Domain.h"
#include "pelmo/Json.h"
#include "pelmo/Utils.h"

namespace pelmo::store {

// Where the cashier-out printout goes: the print service's receipt printer in the engine.
class CashierOutPrinter {
 public:
  virtual ~CashierOutPrinter() = default;
  // Prints the cashier-out print map at once; fails when it cannot.
  virtual asio::awaitable<void> printFinishBusiness(Json printMap) = 0;
};
// Installs the printer and returns the one it replaces; none installs the stand-in, which
// prints nothing and says so.
std::shared_ptr<CashierOutPrinter> setCashierOutPrinter(std::shared_ptr<CashierOutPrinter> printer);

class Report : public Domain, public Utils {
 public:
  Answer invoke(const std::string& method, const Json& params) override;

  // The cashier-out answer of the terminal's open shift (400 "Already cashier out" when
  // none): brings today's daily report up to date, computes the figures and answers once
  // the printer has printed them.
  asio::awaitable<Json> cashierOutReport(Json params);

  // Every row of a query as a map of column name to value; each value binds one parameter.
  static Json executeForMapList(const std::string& query, const std::vector<std::string>& values);
};

}  // namespace pelmo::store
