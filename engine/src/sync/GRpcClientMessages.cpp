// The server-message calls of the server client: the listening loop over the
// ListenMessage stream with its ping, and the three small notification calls.
#include <stdexcept>

#include "Util/TLog.h"
#include "grpc/GRpcClient.h"
#include "sync/ListenStream.h"

namespace pelmo {
namespace {

// The log tag, and the package name for every call in this file.
constexpr const char* kTag = "gRPC";
constexpr const char* kPackage = "g00.pandro.v1";

// Ends a listening loop that a later start replaced; not a gRPC error, so the call
// wrapper does not reconnect.
struct LoopReplaced : std::runtime_error {
  LoopReplaced() : std::runtime_error("The listening loop was replaced") {}
};

template <class T>
void startWithoutWaiting(asio::any_io_executor executor, asio::awaitable<T> work,
                         std::string what) {
  // The work is spawned and not awaited; its result is discarded, and only an exception is logged,
  // under the given label.
  asio::co_spawn(executor, std::move(work), [what = std::move(what)](std::exception_ptr error, auto...) {
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      TLog::e(kTag, what + ": " + e.what());
    } catch (...) {
      TLog::e(kTag, what + ": unknown error");
    }
  });
}

}  // namespace

void GRpcClient::listenMessage(MessageHandler handler) {
  // Each start takes a new generation number. A loop or message callback holding an older number
  // sees the mismatch and stops or drops its message.
  const std::uint64_t generation = ++listenGeneration_;
  messageHandler_ = std::move(handler);
  // Cancelling the old stream makes its finished() return, after which the old attempt throws
  // LoopReplaced.
  if (listenStream_) listenStream_->cancel();
  startWithoutWaiting(Engine::instance().executor(), listenLoop(generation), "Listen message");
}

void GRpcClient::stopListening() {
  // The generation is bumped without starting a new loop, so any running loop ends after its
  // stream is cancelled. The handler is cleared so a late message reaches nobody.
  ++listenGeneration_;
  messageHandler_ = nullptr;
  if (listenStream_) listenStream_->cancel();
  listenStream_.reset();
}

asio::awaitable<void> GRpcClient::listenLoop(std::uint64_t generation) {
  std::function<asio::awaitable<int>()> attempt = [this, generation] {
    return listenAttempt(generation);
  };
  try {
    // tryRequest repeats the attempt after a gRPC error, which reopens the stream. LoopReplaced is
    // caught here, so a replaced loop ends without a logged error.
    co_await tryRequest(attempt, true);
  } catch (const LoopReplaced&) {
    // a later start runs its own loop
  }
}

void GRpcClient::closeListenStream() {
  if (listenStream_) listenStream_->close();
  listenStream_.reset();
}

asio::awaitable<int> GRpcClient::listenAttempt(std::uint64_t generation) {
  // The check runs before opening, so an attempt that tryRequest starts after a replacement stops
  // here.
  if (generation != listenGeneration_) throw LoopReplaced();
  // Any stream this client still holds is closed before the new one is opened.
  closeListenStream();

  api::v1::Notification opening;
  *opening.mutable_common() = createCommon(kPackage, "listenMessage");
  auto executor = co_await asio::this_coro::executor;
  // The generation is compared when each message arrives, so messages from a stream that was
  // replaced are dropped.
  ListenStream::OnMessage onMessage = [this, generation](const api::v1::Notification& message) {
    if (generation == listenGeneration_) handleMessage(message);
  };
  CallOptions options;
  options.timeout = streamDeadline();
  auto stream = ListenStream::start(stubs(), options, opening, executor, std::move(onMessage));
  listenStream_ = stream;
  TLog::d(kTag, "+++ Listen message >>> START");
  // One ping task per stream, started without waiting; it ends on its own once the stream is
  // closed.
  asio::co_spawn(executor, ping(stream, opening), asio::detached);

  const grpc::Status status = co_await stream->finished();
  stream->close();
  // This is checked before the status, so a stream ended by a replacement exits as LoopReplaced
  // rather than an error.
  if (generation != listenGeneration_) throw LoopReplaced();
  // A failed status is thrown as a gRPC error so tryRequest reopens. An ok status returns 0, and
  // the loop then ends without reopening.
  if (!status.ok()) throw GrpcStatusError(status.error_code(), status.error_message());
  co_return 0;
}

asio::awaitable<void> GRpcClient::ping(std::shared_ptr<ListenStream> stream,
                                       api::v1::Notification opening) {
  const auto clock = pingClock_;
  for (;;) {
    // It sleeps first, so the first ping goes out one interval after the start. Each ping writes
    // the opening message again.
    co_await clock->sleep(kPingInterval);
    if (stream->isClosed()) co_return;
    TLog::d(kTag, "+++ Listen message >>> PING");
    stream->write(opening);
  }
}

void GRpcClient::handleMessage(const api::v1::Notification& message) {
  const auto& content = message.content();
  TLog::d(kTag, "+++ Listen message >>> [" + content.title() + "][" + content.content() + "][" +
                    content.data() + "]");
  try {
    // The "200" state update is started before the handler runs and is not awaited; its failure is
    // only logged.
    startWithoutWaiting(Engine::instance().executor(),
                        updateMessageState(content.id(), "200", "received (gRPC)"),
                        "Update message state");
    // Called only while a handler is set; stopListening clears it.
    if (messageHandler_) messageHandler_(content);
  } catch (const std::exception& error) {
    TLog::e(kTag, error.what());
  }
}

asio::awaitable<bool> GRpcClient::updateMessageState(std::string id, std::string code,
                                                     std::string text) {
  api::v1::Notification request;
  *request.mutable_common() = createCommon(kPackage, "updateMessageState");
  // The state code and text travel in the request's common header, in the fields that replies use
  // for their result.
  request.mutable_common()->set_rescode(std::move(code));
  request.mutable_common()->set_resmessage(std::move(text));
  request.mutable_content()->set_id(std::move(id));
  std::function<asio::awaitable<api::v1::Empty>()> send = [this, request] {
    return call(&api::v1::NotificationService::Stub::UpdateMessageState, request);
  };
  const api::v1::Empty reply = co_await tryRequest(send);
  TLog::d(kTag, "Update message state >>> [" + reply.common().rescode() + "]" +
                    reply.common().resmessage());
  // True only for the reply code "00".
  co_return reply.common().rescode() == "00";
}

asio::awaitable<bool> GRpcClient::sendMessage(OutgoingMessage message) {
  api::v1::Notification request;
  *request.mutable_common() = createCommon(kPackage, "sendMessage");
  auto* content = request.mutable_content();
  content->set_to(std::move(message.to));
  content->set_title(std::move(message.title));
  content->set_content(std::move(message.content));
  content->set_data(std::move(message.data));
  content->set_starttime(std::move(message.startTime));
  content->set_endtime(std::move(message.endTime));
  content->set_urgent(message.urgent);
  std::function<asio::awaitable<api::v1::Empty>()> send = [this, request] {
    return call(&api::v1::NotificationService::Stub::SendMessage, request);
  };
  const api::v1::Empty reply = co_await tryRequest(send);
  TLog::d(kTag, "Send message >>> [" + reply.common().rescode() + "]" + reply.common().resmessage());
  co_return reply.common().rescode() == "00";
}

asio::awaitable<void> GRpcClient::updateFirebaseToken(std::string token) {
  api::v1::FirebaseToken request;
  *request.mutable_common() = createCommon(kPackage, "updateFirebaseToken");
  request.mutable_content()->set_token(std::move(token));
  std::function<asio::awaitable<api::v1::Empty>()> send = [this, request] {
    return call(&api::v1::NotificationService::Stub::UpdateFirebaseToken, request);
  };
  const api::v1::Empty reply = co_await tryRequest(send);
  TLog::d(kTag, "Update firebase token >>> [" + reply.common().rescode() + "]" +
                    reply.common().resmessage());
}

}  // namespace pelmo
