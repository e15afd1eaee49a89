// Client of the fiscal register service: one POST of a request record's JSON to base URL +
// path ("Authorize", "Check", "MoneyOperation", "ZReport", "Cashbox/ShiftHistory") per
// exchange, with a fresh HTTP client each time, run on the worker pool.
//
// Every exchange answers exactly once and never throws: a 2xx reply whose body reads as
// the reply record gives that record and code 200; an HTTP status outside 2xx gives an
// empty reply (no "Data"), the status and the reason phrase; anything else (no connection,
// time-out, a body that is not the reply record) gives an empty reply, -1 and "fail".
// Service refusals (HTTP 200 with "Errors") are passed on as they are. The console log
// never shows a request body, and a token in a reply is printed as "********". Time-outs
// are finite (connect and receive, 60 s each unless set). Engine thread only.
#pragma once

#include <asio.hpp>
#include <optional>
#include <string>

#include "ext/HttpClient.h"
#include "ext/webkassa/WebKassaMessages.h"

namespace pelmo::webkassa {

template <class Reply>
struct Exchange {
  Reply reply;
  int code = 200;
  std::string message;
};

class WebKassaRestClient {
 public:
  static asio::awaitable<Exchange<TokenResponse>> Authorize(std::string baseUrl, AuthCredentialsRequest request);
  static asio::awaitable<Exchange<CheckOperationResponse>> Check(std::string baseUrl, CheckOperationRequest request);
  static asio::awaitable<Exchange<MoneyOperationResponse>> MoneyOperation(std::string baseUrl,
                                                                           MoneyOperationRequest request);
  static asio::awaitable<Exchange<ZXReportResponse>> ZReport(std::string baseUrl, ZreportRequest request);
  static asio::awaitable<Exchange<ShiftHistoryResponse>> ShiftHistory(std::string baseUrl,
                                                                       ShiftHistoryRequest request);

  // The raw form the runner uses: the reply body read by `read` (which throws on a wrong
  // type) and written back as a map; none on failure.
  struct Raw {
    std::optional<Json> map;
    int code = 200;
    std::string message;
  };
  using Reader = Json (*)(const Json& body);
  static asio::awaitable<Raw> post(std::string url, Json body, Reader read);

  static void setOptions(http::Options options);
  static http::Options options();
};

}  // namespace pelmo::webkassa
