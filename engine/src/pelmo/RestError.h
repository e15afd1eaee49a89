// The error that the engine's REST clients (bank QR payments, fiscal register) raise when a
// call fails: a time-out, a connection failure, or an HTTP status outside 2xx.
//
// `response` is the HTTP response as a value ("statusCode", "headers", "data" as the client
// fills them), none when no response arrived; `body` is its decoded body (none when it is
// not JSON). Plain value type; any thread.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "pelmo/Json.h"

namespace pelmo {

class RestError : public std::runtime_error {
 public:
  enum class Kind { connectTimeout, sendTimeout, receiveTimeout, response, other };

  RestError(Kind kind, const std::string& message, std::optional<int> status = std::nullopt,
            Json body = nullptr, Json response = nullptr)
      : std::runtime_error(message),
        kind_(kind),
        status_(status),
        body_(std::move(body)),
        response_(std::move(response)) {}

  Kind kind() const { return kind_; }
  bool isTimeout() const {
    return kind_ == Kind::connectTimeout || kind_ == Kind::sendTimeout ||
           kind_ == Kind::receiveTimeout;
  }
  const std::optional<int>& status() const { return status_; }
  const Json& body() const { return body_; }
  const Json& response() const { return response_; }

 private:
  Kind kind_;
  std::optional<int> status_;
  Json body_;
  Json response_;
};

}  // namespace pelmo
