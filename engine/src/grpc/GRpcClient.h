// The one process-wide server client. The server operations of the sync services
// (uploads, downloads, order sync, server messages, registration, back-office items
// and inventory) are added to this class by the sync domain; the link itself, and the
// rules every call follows, are `GRpcBaseClient`'s.
//
// Created on the first `instance()` and kept for the life of the program; engine
// thread only.
#pragma once

#include "grpc/GRpcBaseClient.h"

namespace pelmo {

class GRpcClient : public GRpcBaseClient {
 public:
  static GRpcClient& instance();

 private:
  GRpcClient() = default;
};

// The server client, as the engine's code reads it.
inline GRpcClient& gRpcClient() {
  return GRpcClient::instance();
}

}  // namespace pelmo
