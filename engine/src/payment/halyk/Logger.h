// The bank QR client's exchange log: prints every request and reply to the console and
// keeps them as pending lines, which `saveLogs` stores as send/receive rows of the
// payment-approval log under the current transaction id (consecutive lines of one
// direction form one row). With immediate saving on, each request and reply is stored at
// once; `clearLogs` turns it off so that repeated identical polls leave no rows.
//
// Secrets never reach a console line or a row: "client_secret" of a token request and
// "access_token" / "refresh_token" of a token reply are written as "********", and the
// Authorization header is never logged. Engine thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ext/HttpClient.h"

namespace pelmo::halyk {

class Logger {
 public:
  void onRequest(const http::Request& request);
  void onResponse(const http::Request& request, const http::Response& reply);
  // `reply` is none when no reply arrived.
  void onError(const http::Request& request, const http::Response* reply);

  void saveLogs();
  void clearLogs();

  void setTransactionId(std::optional<std::string> id) { transactionId_ = std::move(id); }
  const std::optional<std::string>& transactionId() const { return transactionId_; }
  bool immediateSaving() const { return immediate_; }
  std::size_t pendingLines() const { return pending_.size(); }

  // The text with every secret value replaced (a JSON object's secret members, or the
  // fields of a form body).
  static std::string maskSecrets(const std::string& text);

 private:
  enum class Direction { request, reply };
  void _log(Direction direction, std::string text);
  void saveIfImmediate();

  struct Line {
    Direction direction;
    std::string text;
  };
  std::vector<Line> pending_;
  std::optional<std::string> transactionId_;
  bool immediate_ = true;
};

}  // namespace pelmo::halyk
