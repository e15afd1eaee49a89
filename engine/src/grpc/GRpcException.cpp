#include "grpc/GRpcException.h"

#include <utility>

namespace pelmo {

namespace {

std::string mapped(std::string code) {
  if (code == "16") return "EC0001";
  if (code == "14") return "EC9999";
  return code;
}

std::string textForm(const std::string& code, const std::string& message) {
  return "GRpcException: [" + code + "] " + message;
}

}  // namespace

GRpcException::GRpcException(std::string code, std::string message)
    : GRpcException(verbatim, mapped(std::move(code)), std::move(message)) {}

GRpcException::GRpcException(Verbatim, std::string code, std::string message)
    : std::runtime_error(textForm(code, message)),
      code_(std::move(code)),
      message_(std::move(message)) {}

}  // namespace pelmo
