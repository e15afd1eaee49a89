#include "grpc/GRpcClient.h"

namespace pelmo {

GRpcClient& GRpcClient::instance() {
  // Never destroyed: background calls may still hold it while the program exits.
  static GRpcClient* const client = new GRpcClient;
  return *client;
}

}  // namespace pelmo
