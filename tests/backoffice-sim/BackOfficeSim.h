// A back office of our own for tests and demos: the gRPC services of the wire schema
// on 127.0.0.1 and the token login endpoint ("POST /v2/auth") over plain HTTP.
//
// Every method of every service is served from the schema's descriptors: a call is
// answered with a success envelope (result code "00"); a call whose request and reply
// types are the same (the uploads, order sync, registration) echoes its request, as
// the real back office echoes the rows it took, stamping every row's server revision
// time ("serverLastRevisionDatetime") with `kServerStamp`. The server-message stream sends only
// what a test queues and stays open until the client ends it; the log streams echo
// each message. Every call but the login-domain query (asked before any login) must
// carry "authorization: Bearer <token>" with a token
// that the login endpoint issued, or it is refused UNAUTHENTICATED.
//
// A test scripts calls per method path ("/api.v1.BusinessService/UploadSales"): each
// scripted `Step` serves one call (a status, a delay, a result code, a whole reply, or
// stream messages), after which the standing reply serves again. Everything received
// is kept, also refused calls. Login replies can be scripted the same way.
//
// Starts in the constructor on free ports (or the given ones) and stops in the
// destructor; its threads are gRPC's and one of its own (HTTP and delays). All
// methods are thread-safe.
#pragma once

#include <google/protobuf/message.h>
#include <grpcpp/support/status.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace grpc {
class Server;
class CallbackGenericService;
}  // namespace grpc

namespace backoffice {

class AuthEndpoint;
class SimCall;

inline constexpr const char* kServerStamp = "20261214000000000";

struct Credentials {
  std::string userType = "1";
  std::string id = "kiosk";
  std::string domain = "demo";
  std::string password = "kiosk-demo";
};

struct Options {
  int grpcPort = 0;  // 0: a free port
  int authPort = 0;
  Credentials credentials;
  bool requireToken = true;
};

// What one call gets, in place of the standing reply.
struct Step {
  grpc::StatusCode status = grpc::StatusCode::OK;
  std::string message;                 // status message
  std::chrono::milliseconds delay{0};  // before answering (unary calls); a held stream
                                       // ends this long after the client's side closed
  std::optional<std::string> resCode;  // the reply header's result code
  std::string resMessage;
  std::optional<std::string> reply;  // a whole encoded reply
  std::vector<std::string> stream;   // encoded messages a stream sends first
  bool hold = true;                  // a stream then stays open until the client ends it
  int echoes = -1;  // an echoing stream: ends with `status` after this many echoes
};

struct Received {
  std::string method;
  std::string authorization;  // the raw metadata value, "" when absent
  std::string bytes;          // one request message as encoded on the wire
  bool accepted = false;      // false: refused (for its token, or a failing stream's opening)

  template <class Message>
  Message as() const {
    Message message;
    message.ParseFromString(bytes);
    return message;
  }
};

struct AuthRequest {
  std::string contentType;
  std::string body;  // as sent
};

struct AuthReply {
  int status = 200;
  std::string body;
};

class BackOfficeSim {
 public:
  explicit BackOfficeSim(Options options = {});
  ~BackOfficeSim();
  BackOfficeSim(const BackOfficeSim&) = delete;
  BackOfficeSim& operator=(const BackOfficeSim&) = delete;

  int grpcPort() const { return grpcPort_; }
  int authPort() const;
  std::string grpcUrl() const { return "http://127.0.0.1:" + std::to_string(grpcPort_); }
  std::string authUrl() const { return "http://127.0.0.1:" + std::to_string(authPort()); }

  // Scripting.
  void script(const std::string& method, std::vector<Step> steps);
  void setReply(const std::string& method, const google::protobuf::Message& reply);
  void scriptAuth(std::vector<AuthReply> replies);
  // Decides the step of a unary call from its encoded request when no scripted step is
  // waiting; none serves the standing reply. Called on a gRPC thread.
  using Responder = std::function<std::optional<Step>(const std::string& request)>;
  void setResponder(const std::string& method, Responder responder);
  // Makes every issued token invalid, as a server restart or a token expiry would.
  void revokeTokens();
  // While unavailable, every gRPC call is refused UNAVAILABLE (and recorded as refused),
  // as a server out of reach would be.
  void setAvailable(bool available) { available_ = available; }
  bool available() const { return available_; }

  // The open server-message streams (ListenMessage calls not yet ended).
  int openStreams() const;
  // Sends the message on every open server-message stream; answers how many got it.
  int pushMessage(const google::protobuf::Message& message);
  // Ends every open server-message stream with the status (OK: the server's normal end);
  // answers how many were ended.
  int endStreams(const grpc::Status& status = grpc::Status::OK);

  // What arrived.
  std::vector<Received> received(const std::string& method) const;
  // Called with each request as it arrives (on a gRPC thread), after it is kept.
  void onReceived(std::function<void(const Received&)> observer);
  std::vector<AuthRequest> authRequests() const;
  std::vector<std::string> issuedTokens() const;

  // The parts the call handlers use.
  bool acceptsAuthorization(const std::string& authorization) const;
  void record(Received received);
  Step nextStep(const std::string& method);
  // For a unary call: the scripted step, else the responder's, else the standing reply.
  Step nextStep(const std::string& method, const std::string& request);
  std::optional<std::string> standingReply(const std::string& method) const;
  asio::io_context& io() { return io_; }
  void track(std::weak_ptr<asio::steady_timer> timer);
  void attachStream(SimCall* call);
  void detachStream(SimCall* call);

 private:
  AuthReply login(const std::string& body, const std::string& contentType);

  Options options_;
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<Step>> scripts_;
  std::map<std::string, std::string> standing_;
  std::map<std::string, Responder> responders_;
  std::deque<AuthReply> authScript_;
  std::vector<Received> received_;
  std::function<void(const Received&)> observer_;
  std::vector<AuthRequest> authRequests_;
  std::vector<std::string> issued_;
  std::set<std::string> valid_;
  std::vector<std::weak_ptr<asio::steady_timer>> timers_;
  // Separate from mutex_: a call's reactions, which take mutex_, may run while a stream
  // is pushed to or ended under this one.
  mutable std::recursive_mutex streamsMutex_;
  std::set<SimCall*> streams_;
  std::atomic<bool> available_{true};

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::unique_ptr<AuthEndpoint> auth_;
  std::unique_ptr<grpc::CallbackGenericService> service_;
  std::unique_ptr<grpc::Server> server_;
  int grpcPort_ = 0;
  std::thread ioThread_;
};

}  // namespace backoffice
