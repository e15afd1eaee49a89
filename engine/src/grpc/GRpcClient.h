// The one process-wide server client. The server operations of the sync services
// (uploads, downloads, order sync, server messages, registration, back-office items
// and inventory) are added to this class by the sync domain; the link itself, and the
// rules every call follows, are `GRpcBaseClient`'s.
//
// Created on the first `instance()` and kept for the life of the program; engine
// thread only.
#pragma once

#include <api/v1/sync_messages.pb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "grpc/GRpcBaseClient.h"
#include "sync/DownloadService.h"
#include "sync/SerialGate.h"

namespace pelmo {

class ListenStream;

class GRpcClient : public GRpcBaseClient {
 public:
  static GRpcClient& instance();

  // --- Table downloads (sync/GRpcClientDownloads.cpp)
  // The master-data snapshot: watermarks up, the object named in the reply fetched,
  // inflated, decoded and stored table by table. False (with a FAIL line) when the
  // server refuses or anything after the reply fails; errors of the watermarks, of the
  // call and of the object-store set-up are thrown. Downloads run one at a time: a
  // second one waits for the first.
  asio::awaitable<bool> downloadTables();
  // The ten menu tables, rows inline in the reply; false when refused, errors thrown.
  asio::awaitable<bool> downloadMenuTables();
  DownloadService& downloadService() { return downloads_; }
  // The largest inflated snapshot accepted.
  void setMaxSnapshotBytes(std::size_t bytes) { maxSnapshotBytes_ = bytes; }

  // --- Server messages (sync/GRpcClientMessages.cpp)
  using MessageHandler = std::function<void(const api::v1::Notification::Content&)>;
  // Starts the listening loop and returns at once. One loop per process: a later start
  // replaces the running one (its stream cancelled, its ping stopped).
  void listenMessage(MessageHandler handler);
  // Ends the running loop, if any.
  void stopListening();
  // Paces the 60-s ping of the stream (the reconnect clock paces the reopening).
  void setPingClock(std::shared_ptr<ReconnectClock> clock) { pingClock_ = std::move(clock); }
  asio::awaitable<bool> updateMessageState(std::string id, std::string code, std::string text);
  struct OutgoingMessage {
    std::string to, title, content, data, startTime, endTime;
    bool urgent = false;
  };
  asio::awaitable<bool> sendMessage(OutgoingMessage message);
  asio::awaitable<void> updateFirebaseToken(std::string token);

  static constexpr std::chrono::seconds kPingInterval{60};
  static constexpr std::size_t kDefaultMaxSnapshotBytes = std::size_t{1} << 30;

 private:
  GRpcClient() = default;

  asio::awaitable<void> listenLoop(std::uint64_t generation);
  asio::awaitable<int> listenAttempt(std::uint64_t generation);
  void handleMessage(const api::v1::Notification& message);
  asio::awaitable<void> ping(std::shared_ptr<ListenStream> stream, api::v1::Notification opening);
  void closeListenStream();

  DownloadService downloads_;
  SerialGate downloadGate_;
  std::size_t maxSnapshotBytes_ = kDefaultMaxSnapshotBytes;

  std::uint64_t listenGeneration_ = 0;
  MessageHandler messageHandler_;
  std::shared_ptr<ListenStream> listenStream_;
  std::shared_ptr<ReconnectClock> pingClock_ = ReconnectClock::steady();
};

// The server client, as the engine's code reads it.
inline GRpcClient& gRpcClient() {
  return GRpcClient::instance();
}

}  // namespace pelmo
