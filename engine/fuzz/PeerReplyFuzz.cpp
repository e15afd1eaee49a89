// Reply bodies of the bank-QR and fiscal services as the engine reads them: the depth-capped
// parse, the reply readers of every exchange, the fiscal service's two error readers, the
// masking logger and the call log's masked copy. No body may crash a reader or reach the
// stack; a value read from a peer never nests deeper than the cap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Util/Log.h"
#include "ext/webkassa/ReqWebKassa.h"
#include "ext/webkassa/WebKassaMessages.h"
#include "payment/halyk/HalykQrMessages.h"
#include "payment/halyk/Logger.h"
#include "pelmo/CallLog.h"
#include "pelmo/PeerJson.h"
#include "tender/Crm.h"

namespace {

using pelmo::Json;

// The deepest nesting of containers in the value, counted without recursion.
int depthOf(const Json& value) {
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> stack{{&value, 0}};
  while (!stack.empty()) {
    auto [at, depth] = stack.back();
    stack.pop_back();
    if (!at->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const Json& member : *at) stack.emplace_back(&member, depth + 1);
  }
  return deepest;
}

template <class Read>
void tryRead(Read read) {
  try {
    read();
  } catch (const std::exception&) {
    // A reply of the wrong shape is the exchange's error.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    pelmo::Log::setSink([](std::string_view) {});  // the readers' console lines
    return true;
  }();
  (void)quiet;
  const std::string body(reinterpret_cast<const char*>(data), size);
  const Json parsed = pelmo::parsePeerJson(body);
  if (!parsed.is_discarded() && depthOf(parsed) > pelmo::kPeerJsonDepth) std::abort();
  pelmo::halyk::Logger::maskSecrets(body);
  if (parsed.is_discarded()) return 0;
  pelmo::CallLog::textOf(pelmo::CallLog::masked(parsed));

  namespace halyk = pelmo::halyk;
  namespace wk = pelmo::webkassa;
  tryRead([&] { halyk::readQrCode(parsed); });
  tryRead([&] { halyk::readStatus(parsed); });
  tryRead([&] { halyk::Token::fromJson(parsed); });
  // Both error readers take any value: the whole reply, and what it holds under "Errors".
  tryRead([&] {
    wk::ReqWebKassa::Outcome outcome;
    wk::ReqWebKassa::_checkWebKassaError(parsed, false, outcome);
  });
  tryRead([&] { pelmo::checkWebKassaError(parsed, {14}); });
  if (parsed.is_object() && parsed.contains("Errors"))
    tryRead([&] { pelmo::checkWebKassaError(parsed["Errors"], {14}); });
  if (!parsed.is_object()) return 0;
  tryRead([&] { wk::toMap(wk::fromJson<wk::TokenResponse>(parsed)); });
  tryRead([&] { wk::toMap(wk::fromJson<wk::CheckOperationResponse>(parsed)); });
  tryRead([&] { wk::toMap(wk::fromJson<wk::MoneyOperationResponse>(parsed)); });
  tryRead([&] { wk::toMap(wk::fromJson<wk::ZXReportResponse>(parsed)); });
  tryRead([&] { wk::toMap(wk::fromJson<wk::ShiftHistoryResponse>(parsed)); });
  return 0;
}
