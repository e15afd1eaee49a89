// The interface of a card-payment (VAN) driver: one approval or one cancel at a time.
//
// The platform implementation picks a driver when a transaction begins (payment type
// "KRB209" the card-terminal driver, "100" the device-less one) and calls it for
// "ext.approvePayment" / "ext.cancelPayment". `result` is the VAN result map: owned by the
// caller, emptied and pre-filled by it before the call, and kept alive until the coroutine
// completes; the driver adds what the terminal reported ("cardNo", "appNo", "vanResMsg", ...).
// Each operation completes true when the terminal approved (or accepted the cancel), false
// when it declined; a failed exchange or a refusal raised by the driver is an ApiException.
// Engine thread; blocking work inside a driver is offloaded.
#pragma once

#include <asio.hpp>
#include <string>

#include "pelmo/Json.h"

namespace pelmo {

class VanBase {
 public:
  virtual ~VanBase() = default;
  virtual asio::awaitable<bool> approve(std::string tranNo, Json request, Json& result) = 0;
  virtual asio::awaitable<bool> cancel(std::string tranNo, Json request, Json& result) = 0;
};

}  // namespace pelmo
