// A gRPC call that ended with a status other than OK, as the request functions of the
// call wrapper report it: the status number and the status message, unchanged.
//
// The call wrapper (`GRpcBaseClient::tryRequest`) retries or re-logs-in on these and
// turns them into `GRpcException`; anything else a request function throws passes
// through it untouched.
#pragma once

#include <stdexcept>
#include <string>

namespace pelmo {

class GrpcStatusError : public std::runtime_error {
 public:
  GrpcStatusError(int code, std::string message)
      : std::runtime_error("gRPC status " + std::to_string(code) + ": " + message),
        code_(code),
        message_(std::move(message)) {}

  int code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  int code_;
  std::string message_;
};

}  // namespace pelmo
