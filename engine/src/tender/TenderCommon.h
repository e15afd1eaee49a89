// Helpers shared by the sources of the tender domain; not for other callers.
#pragma once

#include <asio.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Database/Util/MonetaryCalculator.h"
#include "Engine.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/TLog.h"
#include "pelmo/ApiException.h"
#include "pelmo/Json.h"
#include "pelmo/Utils.h"

namespace pelmo::tender::detail {

inline constexpr std::string_view kTag = "Tender";

// The parameter map; none (null) gives an empty map; any other kind is refused.
inline Json paramsOf(const Json& params) {
  if (params.is_null()) return Json::object();
  if (!params.is_object()) throw ApiException(400, "Parameters must be a map");
  return params;
}

// A text parameter: a text as it is, a number as its decimal form; null and absent give
// none. Any other kind is refused before anything happens.
inline std::optional<std::string> textOf(const Json& params, std::string_view key) {
  auto found = params.find(key);
  if (found == params.end() || found->is_null()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_integer()) return std::to_string(found->get<std::int64_t>());
  if (found->is_number()) return found->dump();
  throw ApiException(400, "Invalid " + std::string(key));
}

// A text parameter where a blank text counts as absent.
inline std::optional<std::string> nonBlankOf(const Json& params, std::string_view key) {
  std::optional<std::string> text = textOf(params, key);
  if (text && text->find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  return text;
}

// A number parameter: a number, or a text that reads as one; anything else counts 0.
inline double numberOf(const Json& params, std::string_view key) {
  auto found = params.find(key);
  if (found == params.end()) return 0;
  if (found->is_number()) {
    const double value = found->get<double>();
    return std::isfinite(value) ? value : 0;
  }
  if (found->is_string()) {
    const double value = CommonUtil::toDouble(found->get<std::string>());
    return std::isfinite(value) ? value : 0;
  }
  return 0;
}

inline bool isSuccess(std::int64_t code) { return code / 100 == 2; }

// The result_code of a bank-QR reply, which must be a whole number.
inline std::int64_t resultCodeOf(const Json& reply) {
  const Json& value = reply.contains("result_code") ? reply["result_code"] : Json();
  const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  std::int64_t code = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    throw std::invalid_argument("result_code is not a number: " + text);
  return code;
}

inline std::int64_t codeOf(const Json& response) {
  return response["common"].value("resCode", std::int64_t{500});
}
inline std::string messageOf(const Json& response) {
  const Json& message = response["common"]["resMessage"];
  return message.is_string() ? message.get<std::string>() : "";
}

// An amount as the replies write it: a whole amount keeps one decimal place.
inline std::string decimalText(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

inline double money(double value) { return MonetaryCalculator::value(value); }

// Starts work on the engine loop without waiting; a failure is logged under the tag.
template <class Awaitable>
void startDetached(Awaitable work, std::string what) {
  asio::co_spawn(Engine::instance().executor(), std::move(work),
                 [what = std::move(what)](std::exception_ptr error) {
                   if (error) TLog::e(kTag, what + ": " + errorText(error));
                 });
}

// A "yyyyMMddHHmmss…" text as "yyyyMMddHHmmssSSS"; an absent text gives the present time.
inline std::string approvalDateText(const std::optional<std::string>& text) {
  return CommonUtil::convertDateForm1(CommonUtil::convertStringToDate(text));
}

}  // namespace pelmo::tender::detail
