// The card-terminal driver: runs one approval ("0101") or one cancel ("2101") with the
// card-terminal program through the link library (Vestran), on the loopback address at the
// configured port (default 13855).
//
// Every telegram sent and received is written as a row of the send/receive log (card data
// scrubbed on write); the reply fills the VAN result map. A decline completes false with the
// map filled; a failed exchange raises ApiException 500 "Error (n)" with the library's code
// after only the request row was written; a cancel without approval number or with an
// approval date under 8 characters raises ApiException 400 before any telegram; a missing
// library or an unreadable amount raises a plain error. One instance, no state between calls.
// Engine thread; the foreign calls run offloaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "payment/VanBase.h"
#include "payment/Vestran.h"

namespace pelmo::payment {

class ReqVestranPtrm : public VanBase {
 public:
  static constexpr const char* kVanCode = "KRB209";
  static constexpr std::int32_t kDefaultPort = 13855;
  static constexpr std::int32_t kTimeoutSeconds = 30;

  static ReqVestranPtrm& instance();

  asio::awaitable<bool> approve(std::string tranNo, Json request, Json& result) override;
  asio::awaitable<bool> cancel(std::string tranNo, Json request, Json& result) override;

  // The terminal program's port on this machine.
  std::int32_t port() const { return port_; }
  void setPort(std::int32_t port) { port_ = port; }

  static std::string _keyName(std::string_view code);
  // The reply read into the result map; true when the terminal approved.
  static bool fillResult(const Vestran::Fields& reply, Json& result);

 private:
  asio::awaitable<bool> trade(std::string tranNo, std::string label, Vestran::Fields fields,
                              Json& result);
  static void _logVanMessage(const std::string& tranNo, const std::string& type,
                             const std::string& label, const Vestran::Fields& fields);

  std::int32_t port_ = kDefaultPort;
};

}  // namespace pelmo::payment
