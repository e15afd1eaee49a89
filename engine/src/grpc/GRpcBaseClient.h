// The engine's link to the back office: channel, token login, request headers and the
// call wrapper through which every server call runs.
//
// Owns the token-login client (`Auth`), the current set of service stubs on the
// channel (`ServiceStubs`; none until `setUrl`), the header builder with the three
// source values, the bearer token of the last successful login and the re-login
// callback that the sync domain installs. Lives on the engine thread and takes no
// locks; the blocking gRPC and HTTP work runs on the engine's worker pool through
// `offload`, each call holding on to the stub set it started with, so replacing the
// stubs (a new URL, a login) never disturbs calls in flight.
//
// States: no channel (calls throw std::logic_error) -> channel without bearer
// (`setUrl`, a failed login) -> channel with bearer (a successful login). A later
// `setUrl` drops the bearer from the stubs but keeps `token()`.
//
// Call wrapper (`tryRequest`): a gRPC status error (`GrpcStatusError`) of INTERNAL is
// retried once at once; UNAUTHENTICATED or PERMISSION_DENIED runs the re-login callback
// and, when it logged in, the request once more; other statuses, and a failed second
// attempt, throw `GRpcException` (status number as its code, mapped as that class
// says). Errors other than gRPC status errors pass through unchanged. With
// `reconnect` the request is started again whenever it ends or fails with a gRPC
// status, attempts at least 30 s apart (paced by the injectable `ReconnectClock`),
// until a non-gRPC error ends it.
//
// Deadlines: every call ends by a deadline, so no background task waits forever on a
// server that stopped answering: a unary call after `unaryDeadline()` unless its
// `CallOptions` give one, a stream after the much longer `streamDeadline()` (a stream
// that ends by its deadline is simply started again by a reconnecting request). An
// expired deadline is the gRPC status DEADLINE_EXCEEDED (4).
//
// Never logs a password, a token or the bearer metadata.
#pragma once

#include <asio.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine.h"
#include "grpc/Auth.h"
#include "grpc/CommonHeader.h"
#include "grpc/GRpcException.h"
#include "grpc/GrpcStatusError.h"
#include "grpc/ReconnectClock.h"
#include "grpc/ServiceStubs.h"

namespace pelmo {

class GRpcBaseClient {
 public:
  using ReloginCallback = std::function<asio::awaitable<bool>()>;

  static constexpr std::chrono::seconds kReconnectPause{30};
  static constexpr std::chrono::milliseconds kDefaultUnaryDeadline{std::chrono::minutes(2)};
  static constexpr std::chrono::milliseconds kDefaultStreamDeadline{std::chrono::hours(1)};

  explicit GRpcBaseClient(CommonHeader::TargetHosts hosts = {},
                          std::shared_ptr<ReconnectClock> clock = ReconnectClock::steady());
  virtual ~GRpcBaseClient() = default;
  GRpcBaseClient(const GRpcBaseClient&) = delete;
  GRpcBaseClient& operator=(const GRpcBaseClient&) = delete;

  // Opens a new channel to the server and creates the stubs without bearer metadata.
  // Nothing for no URL; std::invalid_argument for a malformed one (nothing changes).
  void setUrl(const std::optional<std::string>& url);
  void setAuthUrl(std::string url);

  // Token login; true when a token was obtained. Never throws for an unreachable or
  // refusing server; std::logic_error without an auth URL.
  asio::awaitable<bool> login(std::string domain, std::string loginId, std::string password,
                              std::string userType);
  // Keeps the token and rebuilds the stubs with it as bearer metadata; no token only
  // clears it and leaves the stubs as they are.
  void setToken(std::optional<std::string> token);
  const std::optional<std::string>& token() const { return token_; }

  void setSourceService(std::optional<std::string> value);
  void setSourceVersion(std::optional<std::string> value);
  void setSourceAddress(std::optional<std::string> value);
  const CommonHeader::Source& source() const { return header_.source(); }
  void setTargetHosts(CommonHeader::TargetHosts hosts);

  void setReloginCallback(ReloginCallback callback) { relogin_ = std::move(callback); }
  // Replaces the clock that paces reconnecting calls; calls in flight keep theirs.
  void setReconnectClock(std::shared_ptr<ReconnectClock> clock) { clock_ = std::move(clock); }

  // The deadlines of calls started from now on; a zero or negative one keeps the default.
  void setDeadlines(std::chrono::milliseconds unary, std::chrono::milliseconds stream);
  std::chrono::milliseconds unaryDeadline() const { return unaryDeadline_; }
  std::chrono::milliseconds streamDeadline() const { return streamDeadline_; }

  api::v1::Common createCommon(std::string_view package, std::string_view api,
                               std::optional<std::string_view> tranNo = std::nullopt) const {
    return header_.create(package, api, tranNo);
  }
  std::string transactionNo(std::optional<std::string_view> text = std::nullopt) const {
    return header_.transactionNo(text);
  }

  // The stubs in use; std::logic_error before the first `setUrl`.
  std::shared_ptr<const ServiceStubs> stubs() const;
  bool hasChannel() const { return stubs_ != nullptr; }

  template <class T>
  asio::awaitable<T> tryRequest(std::function<asio::awaitable<T>()> request,
                                bool reconnect = false);

  // One unary call on the current stubs, run on a worker; a status other than OK is
  // thrown as `GrpcStatusError`. For example
  //   call(&api::v1::BusinessService::Stub::UploadSales, request)
  template <class Stub, class Request, class Reply>
  asio::awaitable<Reply> call(grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&,
                                                           Reply*),
                              Request request, CallOptions options = {}) const;

  // One bidirectional stream on the current stubs, run on a worker: writes every
  // request, closes its side and answers every reply until the server ends the call.
  // It holds a worker for the whole call: meant for batches (the log uploads), not
  // for a stream that stays open for hours.
  template <class Stub, class Request, class Reply>
  asio::awaitable<std::vector<Reply>> exchange(
      std::unique_ptr<grpc::ClientReaderWriter<Request, Reply>> (Stub::*method)(
          grpc::ClientContext*),
      std::vector<Request> requests, CallOptions options = {}) const;

  // The same batch stream, but the replies are handed to `onReplies` on the calling
  // coroutine's executor as they arrive, in order (those that arrived together in one
  // list), so the replies read before a stream breaks are handled before its failure is
  // thrown. An error of `onReplies` ends the handing over; it is thrown once the call has
  // ended (before the call's own failure).
  template <class Stub, class Request, class Reply>
  asio::awaitable<void> exchangeEach(
      std::unique_ptr<grpc::ClientReaderWriter<Request, Reply>> (Stub::*method)(
          grpc::ClientContext*),
      std::vector<Request> requests, std::function<void(const std::vector<Reply>&)> onReplies,
      CallOptions options = {}) const;

 protected:
  // Re-creates the stubs on the current channel with the given metadata.
  void authenticated(ServiceStubs::Metadata metadata);

 private:
  static void logStatus(const GrpcStatusError& error);
  static void logLine(std::string_view line);

  Auth auth_;
  std::shared_ptr<const ServiceStubs> stubs_;
  CommonHeader header_;
  std::optional<std::string> token_;
  ReloginCallback relogin_;
  std::shared_ptr<ReconnectClock> clock_;
  std::chrono::milliseconds unaryDeadline_ = kDefaultUnaryDeadline;
  std::chrono::milliseconds streamDeadline_ = kDefaultStreamDeadline;
};

template <class T>
asio::awaitable<T> GRpcBaseClient::tryRequest(std::function<asio::awaitable<T>()> request,
                                              bool reconnect) {
  bool internalRetried = false;
  for (;;) {
    const auto clock = clock_;  // the clock may be replaced while an attempt runs
    const auto started = clock->now();
    std::optional<GrpcStatusError> failure;
    try {
      T reply = co_await request();
      if (!reconnect) co_return reply;
    } catch (const GrpcStatusError& error) {
      failure = error;
    }

    if (failure) {
      logStatus(*failure);
      const int code = failure->code();
      if (code == grpc::StatusCode::INTERNAL && !internalRetried) {
        logLine("Retry to grpc request when an internal error occurred");
        internalRetried = true;
        continue;
      }
      bool recovered = false;
      if ((code == grpc::StatusCode::UNAUTHENTICATED ||
           code == grpc::StatusCode::PERMISSION_DENIED) &&
          relogin_) {
        logLine("Try to authenticate...");
        const auto relogin = relogin_;
        const bool loggedIn = co_await relogin();
        if (loggedIn) {
          std::optional<GrpcStatusError> second;
          try {
            T reply = co_await request();
            if (!reconnect) co_return reply;
          } catch (const GrpcStatusError& error) {
            second = error;
          }
          if (second) {
            logStatus(*second);
            if (!reconnect) throw GRpcException(std::to_string(second->code()), second->message());
          }
          recovered = true;
        }
      }
      if (!recovered && !reconnect) throw GRpcException(std::to_string(code), failure->message());
    }

    if (clock->now() - started < kReconnectPause) {
      logLine("Wait 30 sec to avoid reconnecting too quickly");
      co_await clock->sleep(kReconnectPause);
    }
    logLine("Reconnecting...");
  }
}

template <class Stub, class Request, class Reply>
asio::awaitable<Reply> GRpcBaseClient::call(grpc::Status (Stub::*method)(grpc::ClientContext*,
                                                                         const Request&, Reply*),
                                            Request request, CallOptions options) const {
  if (!options.timeout) options.timeout = unaryDeadline_;
  auto work = [stubs = stubs(), method, request = std::move(request), options]() {
    grpc::ClientContext context;
    stubs->prepare(context, options);
    Reply reply;
    const grpc::Status status = (stubs->template get<Stub>().*method)(&context, request, &reply);
    if (!status.ok()) throw GrpcStatusError(status.error_code(), status.error_message());
    return reply;
  };
  Reply reply = co_await offload(std::move(work));
  co_return reply;
}

template <class Stub, class Request, class Reply>
asio::awaitable<std::vector<Reply>> GRpcBaseClient::exchange(
    std::unique_ptr<grpc::ClientReaderWriter<Request, Reply>> (Stub::*method)(grpc::ClientContext*),
    std::vector<Request> requests, CallOptions options) const {
  if (!options.timeout) options.timeout = streamDeadline_;
  auto work = [stubs = stubs(), method, requests = std::move(requests), options]() {
    grpc::ClientContext context;
    stubs->prepare(context, options);
    auto stream = (stubs->template get<Stub>().*method)(&context);
    for (const Request& request : requests)
      if (!stream->Write(request)) break;  // the server ended the call: Finish says why
    stream->WritesDone();
    std::vector<Reply> replies;
    Reply reply;
    while (stream->Read(&reply)) replies.push_back(std::move(reply));
    const grpc::Status status = stream->Finish();
    if (!status.ok()) throw GrpcStatusError(status.error_code(), status.error_message());
    return replies;
  };
  std::vector<Reply> replies = co_await offload(std::move(work));
  co_return replies;
}

template <class Stub, class Request, class Reply>
asio::awaitable<void> GRpcBaseClient::exchangeEach(
    std::unique_ptr<grpc::ClientReaderWriter<Request, Reply>> (Stub::*method)(grpc::ClientContext*),
    std::vector<Request> requests, std::function<void(const std::vector<Reply>&)> onReplies,
    CallOptions options) const {
  if (!options.timeout) options.timeout = streamDeadline_;
  // Replies wait here until the engine thread takes them; one hand-over is queued at a time.
  struct Handing {
    std::function<void(const std::vector<Reply>&)> onReplies;
    std::mutex mutex;
    std::vector<Reply> arrived;
    std::exception_ptr error;
  };
  auto handing = std::make_shared<Handing>();
  handing->onReplies = std::move(onReplies);
  auto executor = co_await asio::this_coro::executor;
  auto work = [stubs = stubs(), method, requests = std::move(requests), options, handing,
               executor]() {
    grpc::ClientContext context;
    stubs->prepare(context, options);
    auto stream = (stubs->template get<Stub>().*method)(&context);
    for (const Request& request : requests)
      if (!stream->Write(request)) break;  // the server ended the call: Finish says why
    stream->WritesDone();
    Reply reply;
    while (stream->Read(&reply)) {
      bool first = false;
      {
        std::lock_guard lock(handing->mutex);
        first = handing->arrived.empty();
        handing->arrived.push_back(std::move(reply));
      }
      reply = Reply();
      if (!first) continue;
      asio::post(executor, [handing] {
        std::vector<Reply> batch;
        {
          std::lock_guard lock(handing->mutex);
          batch.swap(handing->arrived);
        }
        if (handing->error) return;
        try {
          handing->onReplies(batch);
        } catch (...) {
          handing->error = std::current_exception();
        }
      });
    }
    const grpc::Status status = stream->Finish();
    if (!status.ok()) throw GrpcStatusError(status.error_code(), status.error_message());
  };
  std::exception_ptr failure;
  try {
    co_await offload(std::move(work));
  } catch (...) {
    failure = std::current_exception();
  }
  // Every hand-over was posted before the call's end, on the same loop: all done by now.
  if (handing->error) std::rethrow_exception(handing->error);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pelmo
