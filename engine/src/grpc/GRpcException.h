// The error of the server link: a code (text) and a message.
//
// The main constructor turns the gRPC status numbers that callers tell apart into
// the link's own codes: "16" (UNAUTHENTICATED) becomes "EC0001" and "14"
// (UNAVAILABLE, the server cannot be reached) becomes "EC9999"; every other code is
// kept. The `verbatim` constructor keeps the code as given, for result codes that a
// server reply carries. `what()` is the text form "GRpcException: [code] message".
#pragma once

#include <stdexcept>
#include <string>

namespace pelmo {

class GRpcException : public std::runtime_error {
 public:
  struct Verbatim {};
  static constexpr Verbatim verbatim{};

  GRpcException(std::string code, std::string message);
  GRpcException(Verbatim, std::string code, std::string message);

  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  std::string code_;
  std::string message_;
};

}  // namespace pelmo
