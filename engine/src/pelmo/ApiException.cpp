/*
 * Builds ApiException values and the text of caught errors. Both public constructors set what()
 * through textForm, and from rethrows a captured error to sort it by type. A REST failure without
 * a usable "messages" list yields an empty, not absent, message.
 */
#include "pelmo/ApiException.h"

#include "pelmo/RestError.h"

namespace pelmo {
namespace {

// Example: code 404 without a message gives "[404]". An empty message that is present stays empty.
std::string textForm(std::int64_t resCode, const std::optional<std::string>& message) {
  return message ? *message : "[" + std::to_string(resCode) + "]";
}

// The first entry of the body's "messages" list, when the body carries one.
std::string firstMessage(const Json& body) {
  if (!body.is_object()) return {};
  auto messages = body.find("messages");
  if (messages == body.end() || !messages->is_array() || messages->empty()) return {};
  const Json& first = messages->front();
  // A first entry that is not a string is shown as its JSON text.
  return first.is_string() ? first.get<std::string>() : first.dump();
}

}  // namespace

ApiException::ApiException(std::int64_t resCode, std::optional<std::string> message)
    : ApiException(resCode, std::move(message), nullptr) {}

ApiException::ApiException(std::int64_t resCode, std::optional<std::string> message, Json content)
    : std::runtime_error(textForm(resCode, message)),
      resCode_(resCode),
      message_(std::move(message)),
      content_(std::move(content)) {}

ApiException ApiException::from(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    // The private constructor is used so the payload is kept as well.
    return ApiException(api.resCode_, api.message_, api.content_);
  } catch (const RestError& rest) {
    if (rest.isTimeout()) return ApiException(504, rest.what());
    return ApiException(rest.status().value_or(500), firstMessage(rest.body()), rest.response());
  } catch (...) {
    // current_exception inside this handler is the same error that was rethrown.
    return ApiException(500, errorText(std::current_exception()));
  }
}

std::string errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace pelmo
