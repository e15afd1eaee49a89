// The order logic's link to the back office's order sync: pushing the orders not yet
// uploaded and the recorded order deletions. The server link itself lands with the order
// sync service (`OrderSyncService`), the default client.
//
// A push reads what to send through the order upload hooks and marks what the server took;
// it fails (throws) when the server cannot be reached. Callers push only after their
// writes are committed, and never fail a stored command because of a failed push: the rows
// stay marked for the next one. `install` swaps the process-wide client (tests, start-up);
// the caller keeps the installed object alive. Engine thread only.
#pragma once

#include <asio.hpp>

namespace pelmo {

class OrderSyncClient {
 public:
  virtual ~OrderSyncClient() = default;

  virtual asio::awaitable<void> putOrder() = 0;
  virtual asio::awaitable<void> deleteOrder() = 0;

  static OrderSyncClient& current();
  // nullptr restores the default client; returns the previous one.
  static OrderSyncClient* install(OrderSyncClient* client);
};

}  // namespace pelmo
