// The engine's error value: a result code, an optional message and an optional payload,
// which the facade turns into a response map.
//
// Engine code raises it with a code and a message; `from` wraps any caught error (only
// `from` sets a payload). `what()` is the text form: the message, or "[code]" when there is
// none. Plain value type; any thread.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "pelmo/Json.h"

namespace pelmo {

class ApiException : public std::runtime_error {
 public:
  ApiException(std::int64_t resCode, std::optional<std::string> message);

  // resCode 500 unless the error says otherwise: a REST client time-out gives 504, another
  // REST failure its HTTP status, its first "messages" entry and the response as content; an
  // ApiException is copied; anything else keeps 500 with the error's text.
  static ApiException from(std::exception_ptr error);

  std::int64_t resCode() const { return resCode_; }
  const std::optional<std::string>& message() const { return message_; }
  const Json& content() const { return content_; }

 private:
  ApiException(std::int64_t resCode, std::optional<std::string> message, Json content);

  std::int64_t resCode_;
  std::optional<std::string> message_;
  Json content_;
};

// The text form of any caught error: what() of a standard exception, else a fixed text.
std::string errorText(std::exception_ptr error);

}  // namespace pelmo
