/*
 * Runs one bidirectional ListenMessage call through gRPC's callback reactor and brings everything
 * that call produces back to the engine executor. `start` sets up the call, queues the opening
 * message, and starts the first read and the first write. Incoming messages, the read-side end and
 * the final status are each posted to the engine. Outgoing messages wait in `writes_` under
 * `mutex_`; the front entry is the one gRPC is writing, so only one write is ever in flight. A
 * hold taken in `start` stops the call from finishing until `close` releases it, and `self_` keeps
 * the object alive until `OnDone`.
 */
#include "sync/ListenStream.h"

namespace pelmo {

std::shared_ptr<ListenStream> ListenStream::start(std::shared_ptr<const ServiceStubs> stubs,
                                                  const CallOptions& options,
                                                  const api::v1::Notification& opening,
                                                  asio::any_io_executor engine,
                                                  OnMessage onMessage) {
  std::shared_ptr<ListenStream> stream(new ListenStream(std::move(engine), std::move(onMessage)));
  // From here until `OnDone` moves it out, the object owns itself, so it outlives any caller that
  // drops its pointer.
  stream->self_ = stream;
  stream->stubs_ = std::move(stubs);
  stream->stubs_->prepare(stream->context_, options);
  stream->stubs_->get<api::v1::NotificationService::Stub>().async()->ListenMessage(
      &stream->context_, stream.get());
  // The hold keeps the call from finishing while we may still write to it.
  stream->AddHold();
  // Lets `releaseHold` remove the hold no more than once, whether it is reached through `close` or
  // through `cancel`.
  stream->held_ = true;
  stream->writes_.push_back(opening);
  // The message stays at the front of `writes_` until `OnWriteDone` pops it, so the buffer gRPC
  // reads from remains valid during the write.
  stream->StartWrite(&stream->writes_.front());
  stream->StartRead(&stream->in_);
  // The first read and write are queued before the call starts, so gRPC begins both as soon as the
  // call is running.
  stream->StartCall();
  return stream;
}

void ListenStream::write(const api::v1::Notification& message) {
  if (closed_) return;
  bool startNow = false;
  {
    std::lock_guard lock(mutex_);
    writes_.push_back(message);
    // A queue that was empty means no write is in flight. Otherwise `OnWriteDone` starts this
    // message after the ones ahead of it, which keeps the order.
    startNow = writes_.size() == 1;
  }
  if (startNow) StartWrite(&writes_.front());
}

void ListenStream::close() {
  if (closed_) return;
  closed_ = true;
  // Only the hold is removed here; no WritesDone is sent.
  releaseHold();
}

void ListenStream::cancel() {
  // After the cancel, gRPC ends the call, so `OnReadDone(false)` and `OnDone` still arrive.
  context_.TryCancel();
  close();
}

void ListenStream::releaseHold() {
  if (!held_) return;
  held_ = false;
  RemoveHold();
}

void ListenStream::OnReadDone(bool ok) {
  if (!ok) {
    // The server ended its side or the call failed: stop writing, let the call finish.
    asio::post(engine_, [self = shared_from_this()] { self->close(); });
    return;
  }
  api::v1::Notification message = std::move(in_);
  // The message is moved out and `in_` is cleared before the next `StartRead` reuses the same
  // buffer.
  in_.Clear();
  asio::post(engine_, [self = shared_from_this(), message = std::move(message)] {
    self->onMessage_(message);
  });
  StartRead(&in_);
}

void ListenStream::OnWriteDone(bool ok) {
  api::v1::Notification* next = nullptr;
  {
    std::lock_guard lock(mutex_);
    writes_.pop_front();
    if (!ok)
      writes_.clear();  // the call is ending: OnReadDone(false) follows
    else if (!writes_.empty())
      next = &writes_.front();
  }
  if (next) StartWrite(next);
}

void ListenStream::OnDone(const grpc::Status& status) {
  // The local copy and the posted lambda keep the object alive until `complete` has run.
  auto self = std::move(self_);
  asio::post(engine_, [self, status] { self->complete(status); });
}

void ListenStream::complete(grpc::Status status) {
  closed_ = true;
  status_ = status;
  if (waiter_) {
    // The waiter is taken out before it runs, so it can fire only once.
    auto waiter = std::move(waiter_);
    waiter_ = nullptr;
    waiter(std::move(status));
  }
}

asio::awaitable<grpc::Status> ListenStream::finished() {
  // If the call has already completed, the stored status is returned at once, with no waiting.
  if (status_) co_return *status_;
  auto initiate = [this](auto handler) {
    auto executor = asio::get_associated_executor(handler, engine_);
    // The handler is move-only and `std::function` needs a copyable target, so it is stored behind
    // a `shared_ptr`.
    auto shared = std::make_shared<decltype(handler)>(std::move(handler));
    waiter_ = [shared, executor](grpc::Status s) {
      // Resumes the awaiting coroutine on the handler's own executor instead of inside `complete`.
      asio::post(executor, [shared, s = std::move(s)]() mutable { (*shared)(std::move(s)); });
    };
  };
  grpc::Status status =
      co_await asio::async_initiate<const asio::use_awaitable_t<>, void(grpc::Status)>(
          initiate, asio::use_awaitable);
  co_return status;
}

}  // namespace pelmo
