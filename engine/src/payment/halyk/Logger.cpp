/*
 * Records bank exchanges on the console and in the approval log, masking secrets. `_log` prints
 * each line with a direction prefix and queues it. The `on*` callbacks build the lines from the
 * method and URL, the body for non-GET requests, and never the headers, then save at once while
 * immediate saving is on. `saveLogs` turns consecutive lines of one direction into one row typed
 * "0" (request) or "1" (reply) under the transaction id and switches immediate saving back on.
 * `clearLogs` switches it off and drops what is pending.
 */
#include "payment/halyk/Logger.h"

#include <array>
#include <string_view>

#include "Util/Log.h"
#include "payment/ApprovalLog.h"
#include "pelmo/Json.h"
#include "pelmo/PeerJson.h"

namespace pelmo::halyk {
namespace {

constexpr std::string_view kMask = "********";
constexpr std::array<std::string_view, 6> kSecretKeys = {"client_secret", "access_token", "refresh_token",
                                                         "password",      "Password",     "Token"};

// Exact, case-sensitive matching, which is why both "password" and "Password" are listed.
bool isSecret(std::string_view key) {
  for (auto secret : kSecretKeys)
    if (key == secret) return true;
  return false;
}

// A value nested deeper than a walk may go is masked whole.
void maskJson(Json& value, int depth = 0) {
  if (depth >= kJsonWalkDepth) {
    if (value.is_object() || value.is_array()) value = kMask;
    return;
  }
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      // A secret key is replaced whole, even when its value is an object, while a null secret
      // stays null. In {"Data":{"Token":"t"}} the walk reaches "Token" one level down and masks
      // it.
      if (isSecret(key) && !member.is_null())
        member = kMask;
      else
        maskJson(member, depth + 1);
    }
  } else if (value.is_array()) {
    for (auto& member : value) maskJson(member, depth + 1);
  }
}

}  // namespace

std::string Logger::maskSecrets(const std::string& text) {
  bool tooDeep = false;
  // Only a parsed object or array is re-serialised; JSON scalars and non-JSON text take the form
  // path below.
  Json parsed = parsePeerJson(text, &tooDeep);
  // Its secrets cannot be found: none of it is logged.
  if (tooDeep) return std::string(kTooDeepText);
  if (!parsed.is_discarded() && (parsed.is_object() || parsed.is_array())) {
    maskJson(parsed);
    // `replace` keeps invalid UTF-8 in a body from making the dump throw.
    return parsed.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // A form body: mask the value of every secret field, keep the rest as sent.
  std::string out;
  std::size_t start = 0;
  // `<=` runs one pass even for empty text, and one for the segment after a trailing '&'.
  // "a=1&client_secret=x" becomes "a=1&client_secret=********", and "plain text" has no '=' and
  // passes unchanged.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string_view pair(text.data() + start, end - start);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && isSecret(pair.substr(0, eq)))
      out.append(pair.substr(0, eq + 1)).append(kMask);
    else
      out.append(pair);
    // The '&' is restored only between segments, so the output keeps the input's separators.
    if (end < text.size()) out += '&';
    start = end + 1;
  }
  return out;
}

void Logger::_log(Direction direction, std::string text) {
  Log::logPrint((direction == Direction::request ? ">> " : "<< ") + text);
  pending_.push_back({direction, std::move(text)});
}

void Logger::saveIfImmediate() {
  if (immediate_) saveLogs();
}

void Logger::onRequest(const http::Request& request) {
  _log(Direction::request, request.method + " " + request.url);
  // GET bodies are skipped, and no header is ever logged, so the Authorization value stays out.
  if (request.method != "GET") _log(Direction::request, maskSecrets(request.body));
  saveIfImmediate();
}

void Logger::onResponse(const http::Request& request, const http::Response& reply) {
  _log(Direction::reply, std::to_string(reply.status) + " " + request.url);
  _log(Direction::reply, maskSecrets(reply.body));
  saveIfImmediate();
}

void Logger::onError(const http::Request& request, const http::Response* reply) {
  // "null" stands in for the status when no reply arrived.
  _log(Direction::reply, (reply ? std::to_string(reply->status) : std::string("null")) + " " + request.url);
  if (reply) _log(Direction::reply, maskSecrets(reply->body));
  saveIfImmediate();
}

void Logger::saveLogs() {
  // Set first, so immediate saving resumes even when nothing can be stored.
  immediate_ = true;
  // Without a transaction id, pending lines are discarded by the clear below.
  if (!pending_.empty() && transactionId_) {
    std::size_t i = 0;
    while (i < pending_.size()) {
      const Direction direction = pending_[i].direction;
      std::string data;
      // Groups a run of one direction into one row joined by newlines: request, reply, request
      // gives three rows.
      for (; i < pending_.size() && pending_[i].direction == direction; ++i) {
        if (!data.empty()) data += '\n';
        data += pending_[i].text;
      }
      approval::insertSrLog(*transactionId_, direction == Direction::request ? "0" : "1",
                            std::move(data));
    }
  }
  pending_.clear();
}

void Logger::clearLogs() {
  // Polling calls this so repeated status lines wait for the next `saveLogs` instead of each
  // becoming a row.
  immediate_ = false;
  pending_.clear();
}

}  // namespace pelmo::halyk
