// The engine domain "report": sales figures over a date range straight from the sales
// tables (amounts and counts, item groups, items).
//
// Every value given to a query (range bounds, item group id) is bound, never written into
// the query text. Bad dates and parameters of the wrong kind fail the command (500 with the
// reason at the facade). Holds no state. Engine thread only.
#pragma once

#include <string>
#include <vector>

#include "pelmo/Domain.h"
#include "pelmo/Json.h"
#include "pelmo/Utils.h"

namespace pelmo::store {

class Report : public Domain, public Utils {
 public:
  Answer invoke(const std::string& method, const Json& params) override;

  // Every row of a query as a map of column name to value; each value binds one parameter.
  static Json executeForMapList(const std::string& query, const std::vector<std::string>& values);
};

}  // namespace pelmo::store
