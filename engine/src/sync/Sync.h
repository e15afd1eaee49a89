// The "sync" command domain: the back-office link as the kiosk app sees it.
//
// Serves "initNotification" (opens the server-message stream once logged in) and
// "sendMessage" (a message the terminal sends itself); the other sync commands answer
// 501 "Not implemented" until the rest of the domain is built. Handles each server
// message: pause or resume the terminal, download the menu tables or all tables again,
// cancel a sale's payments through "tender.cancelPayment", or pass it to the app as a
// "NOTICE". Work that a message starts runs without being awaited and only logs its
// failures. Created by the domain registry and kept for the life of the process; engine
// thread only.
#pragma once

#include <api/v1/sync_messages.pb.h>

#include <asio.hpp>
#include <memory>
#include <optional>
#include <string>

#include "pelmo/Domain.h"

namespace pelmo {

class Sync : public Domain, public std::enable_shared_from_this<Sync> {
 public:
  Answer invoke(const std::string& method, const Json& params) override;

  Json initNotification(const Json& params);
  asio::awaitable<Json> sendMessage(Json params);

  // Handles one message given as its notification map; returns once the handling has
  // started. Throws for "data" that is not a JSON object or a malformed command.
  void processNotification(const Json& notification);
  void _changeTerminalState(const Json& data);
  asio::awaitable<void> _cancelOrder(std::string id, Json data);
  asio::awaitable<void> _downloadAll();
  asio::awaitable<void> _downloadMenus();
  void _updateToken(const std::optional<std::string>& token);

  // {"id", "from", "to", "title", "content", "data", "urgent"}; empty texts of title,
  // content and data as null.
  static Json notificationMap(const api::v1::Notification::Content& content);
};

}  // namespace pelmo
