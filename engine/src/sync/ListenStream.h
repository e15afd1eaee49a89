// One attempt of the server-message stream (ListenMessage): an open bidirectional call
// that holds no thread while it waits, driven by gRPC's callback interface.
//
// `start` opens the call on the given stubs and writes the opening message; every
// message the server sends is handed to `onMessage` on the engine executor, in order.
// `write` queues another request message (the ping) while the request side is open;
// after `close` (or once the server has ended its side) it sends nothing. `finished`
// completes on the engine executor with the call's final status. `cancel` ends the call
// from our side (the loop was replaced). Engine-side members run on the engine thread;
// the reactions run on gRPC's threads and only post to the engine. The object stays
// alive until gRPC is done with it, whoever else lets go of it.
#pragma once

#include <api/v1/services.grpc.pb.h>
#include <grpcpp/client_context.h>
#include <grpcpp/support/client_callback.h>

#include <asio.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "grpc/ServiceStubs.h"

namespace pelmo {

class ListenStream final : public grpc::ClientBidiReactor<api::v1::Notification,
                                                          api::v1::Notification>,
                           public std::enable_shared_from_this<ListenStream> {
 public:
  using OnMessage = std::function<void(const api::v1::Notification&)>;

  // `options` bound the call (its deadline); the stream then ends with DEADLINE_EXCEEDED.
  static std::shared_ptr<ListenStream> start(std::shared_ptr<const ServiceStubs> stubs,
                                             const CallOptions& options,
                                             const api::v1::Notification& opening,
                                             asio::any_io_executor engine, OnMessage onMessage);

  void write(const api::v1::Notification& message);
  // Closes the request side: nothing more is written.
  void close();
  bool isClosed() const { return closed_; }
  void cancel();

  // The call's final status, once gRPC has ended it.
  asio::awaitable<grpc::Status> finished();

  void OnReadDone(bool ok) override;
  void OnWriteDone(bool ok) override;
  void OnDone(const grpc::Status& status) override;

 private:
  ListenStream(asio::any_io_executor engine, OnMessage onMessage)
      : engine_(std::move(engine)), onMessage_(std::move(onMessage)) {}
  void releaseHold();  // engine thread
  void complete(grpc::Status status);

  asio::any_io_executor engine_;
  OnMessage onMessage_;
  grpc::ClientContext context_;
  std::shared_ptr<const ServiceStubs> stubs_;  // the channel lives while the call does
  std::shared_ptr<ListenStream> self_;         // held until OnDone

  // Engine thread.
  bool closed_ = false;
  bool held_ = false;
  std::optional<grpc::Status> status_;
  std::function<void(grpc::Status)> waiter_;

  // Shared with gRPC's threads.
  std::mutex mutex_;
  std::deque<api::v1::Notification> writes_;  // the front one is being written
  api::v1::Notification in_;
};

}  // namespace pelmo
