// Client of the fiscal register service: one POST of a request map's JSON to a URL (the
// runner's base URL + "Authorize", "Check", "MoneyOperation", "ZReport" or
// "Cashbox/ShiftHistory") per exchange, with a fresh HTTP client each time, run on the
// worker pool.
//
// Every exchange answers exactly once and never throws: a 2xx reply whose body reads as
// the reply record gives that record as a map and code 200; an HTTP status outside 2xx
// gives no map, the status and the reason phrase; anything else (no connection, time-out,
// a body that is not the reply record) gives no map, -1 and "fail". Service refusals
// (HTTP 200 with "Errors") are passed on as they are. The console log never shows a
// request body, and a token in a reply is printed as "********". Time-outs are finite
// (connect and receive, 60 s each unless set). Engine thread only.
#pragma once

#include <asio.hpp>
#include <optional>
#include <string>

#include "ext/HttpClient.h"
#include "ext/webkassa/WebKassaMessages.h"

namespace pelmo::webkassa {

class WebKassaRestClient {
 public:
  // One exchange: the reply body read by `read` (which throws on a wrong type) and written
  // back as a map; none on failure.
  struct Raw {
    std::optional<Json> map;
    int code = 200;
    std::string message;
  };
  using Reader = Json (*)(const Json& body);
  static asio::awaitable<Raw> post(std::string url, Json body, Reader read);

  static void setOptions(http::Options options);
};

}  // namespace pelmo::webkassa
