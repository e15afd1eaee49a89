// The interface of a card-payment (VAN) driver: one approval or one cancel at a time.
//
// The platform implementation picks a driver when a transaction begins (payment type
// "KRB209" the card-terminal driver, "100" the device-less one) and calls it for
// "ext.approvePayment" / "ext.cancelPayment". `result` is the VAN result map: owned by the
// caller, emptied and pre-filled by it before the call, and kept alive until the coroutine
// completes; the driver adds what the terminal reported ("cardNo", "appNo", "vanResMsg", ...).
// Each operation completes true when the terminal approved (or accepted the cancel), false
// when it declined; a failed exchange or a refusal raised by the driver is an ApiException.
// A driver asks its device (or, without one, approves) only after `requireStoredTransaction`:
// the bridge stores the transaction's marker without waiting for the disk, so that its flush
// runs beside the work before the device is asked, and a crash after the device was asked
// must find the marker. Engine thread; blocking work inside a driver is offloaded.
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

  static constexpr const char* kTransactionNotStored = "Cannot store the running transaction";
  // Waits until the marker of transaction `tranNo` is on disk (MyPrefs::storeTransaction);
  // one that could not be stored is an ApiException 500 `kTransactionNotStored`.
  static void requireStoredTransaction(const std::string& tranNo);
};

}  // namespace pelmo
