#include "BackOfficeSim.h"

#include <api/v1/services.pb.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>

#include <random>
#include <stdexcept>

#include "AuthEndpoint.h"
#include "SimCall.h"

namespace backoffice {

namespace {

// As large as the engine's channel allows, so size limits are the client's to prove.
constexpr int kMaxMessageBytes = 128 * 1024 * 1024;

// A generic service receives every method path, so no generated service code is needed. Each call
// gets a new SimCall bound to the simulator.
class SimService final : public grpc::CallbackGenericService {
 public:
  explicit SimService(BackOfficeSim& sim) : sim_(sim) {}
  grpc::ServerGenericBidiReactor* CreateReactor(
      grpc::GenericCallbackServerContext* context) override {
    return new SimCall(sim_, context);
  }

 private:
  BackOfficeSim& sim_;
};

// Gives "sim-" followed by 32 hex digits drawn from random_device. Uniqueness across calls is not
// checked.
std::string newToken() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string token = "sim-";
  for (int i = 0; i < 32; ++i) token += kHex[random() % 16];
  return token;
}

}  // namespace

BackOfficeSim::BackOfficeSim(Options options)
    : options_(std::move(options)), work_(asio::make_work_guard(io_)) {
  // The services are served from their descriptors: make sure the schema that
  // declares them is linked in and registered, though no code of it is called.
  static const void* volatile schema = &descriptor_table_api_2fv1_2fservices_2eproto;
  (void)schema;

  // Only POST /v2/auth reaches login; anything else gets 404. The handler runs on the io thread,
  // and login takes mutex_ itself.
  auth_ =
      std::make_unique<AuthEndpoint>(io_, options_.authPort, [this](const HttpRequest& request) {
        if (request.method != "POST" || request.path != "/v2/auth")
          return HttpReply{404, R"({"message":"not found"})"};
        const AuthReply reply = login(request.body, request.contentType);
        return HttpReply{reply.status, reply.body};
      });

  service_ = std::make_unique<SimService>(*this);
  grpc::ServerBuilder builder;
  // With port 0, grpcPort_ receives the port chosen. If binding fails it stays 0, which the check
  // below catches.
  builder.AddListeningPort("127.0.0.1:" + std::to_string(options_.grpcPort),
                           grpc::InsecureServerCredentials(), &grpcPort_);
  builder.RegisterCallbackGenericService(service_.get());
  builder.SetMaxReceiveMessageSize(kMaxMessageBytes);
  builder.SetMaxSendMessageSize(kMaxMessageBytes);
  server_ = builder.BuildAndStart();
  // The destructor does not run when the constructor throws, so the login listener is closed here.
  // The io thread has not started yet, so nothing else needs stopping.
  if (!server_ || grpcPort_ == 0) {
    auth_->close();
    throw std::runtime_error("back-office simulator: cannot listen on gRPC port " +
                             std::to_string(options_.grpcPort));
  }
  // Started last. The work guard keeps run() from returning while idle, until io_.stop().
  ioThread_ = std::thread([this] { io_.run(); });
}

BackOfficeSim::~BackOfficeSim() {
  // Open streams end at once, so the server's shutdown does not wait for them either.
  endStreams(grpc::Status(grpc::StatusCode::UNAVAILABLE, "the back office stops"));
  // Delayed answers finish at once, so the server's shutdown does not wait for them.
  asio::post(io_, [this] {
    std::lock_guard lock(mutex_);
    for (auto& weak : timers_)
      if (auto timer = weak.lock()) timer->cancel();
  });
  // Once the two-second deadline passes, gRPC cancels any calls still running.
  server_->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
  // Posted after the timer cancellation, so it runs after it on the same thread.
  asio::post(io_, [this] {
    auth_->close();
    io_.stop();  // also ends login connections still open
  });
  // Must finish before members are destroyed, because the posted lambdas use this.
  ioThread_.join();
}

void BackOfficeSim::attachStream(SimCall* call) {
  std::lock_guard lock(streamsMutex_);
  streams_.insert(call);
}

void BackOfficeSim::detachStream(SimCall* call) {
  std::lock_guard lock(streamsMutex_);
  streams_.erase(call);
}

int BackOfficeSim::openStreams() const {
  std::lock_guard lock(streamsMutex_);
  return static_cast<int>(streams_.size());
}

// Serializes once and pushes the same bytes to every open stream. Returns how many streams got
// them, 0 when none is open.
int BackOfficeSim::pushMessage(const google::protobuf::Message& message) {
  const std::string bytes = message.SerializeAsString();
  std::lock_guard lock(streamsMutex_);
  for (SimCall* call : streams_) call->push(bytes);
  return static_cast<int>(streams_.size());
}

int BackOfficeSim::endStreams(const grpc::Status& status) {
  std::set<SimCall*> ending;
  {
    std::lock_guard lock(streamsMutex_);
    ending.swap(streams_);
    // Each is ended while still listed nowhere, so nothing else reaches it; a call stays
    // alive until gRPC reports it done, which needs the finish sent below.
    for (SimCall* call : ending) call->end(status);
  }
  // Afterwards streams_ is empty, so later pushes reach only streams attached since.
  return static_cast<int>(ending.size());
}

int BackOfficeSim::authPort() const {
  return auth_->port();
}

// Appends to the method's queue. nextStep takes the oldest step first, one per call.
void BackOfficeSim::script(const std::string& method, std::vector<Step> steps) {
  std::lock_guard lock(mutex_);
  auto& queue = scripts_[method];
  for (auto& step : steps) queue.push_back(std::move(step));
}

// Kept serialized and not consumed. A later call replaces it for that method.
void BackOfficeSim::setReply(const std::string& method, const google::protobuf::Message& reply) {
  std::lock_guard lock(mutex_);
  standing_[method] = reply.SerializeAsString();
}

void BackOfficeSim::scriptAuth(std::vector<AuthReply> replies) {
  std::lock_guard lock(mutex_);
  for (auto& reply : replies) authScript_.push_back(std::move(reply));
}

// Only the valid set is cleared, so with requireToken every token is refused from now on, while
// issuedTokens() keeps its history.
void BackOfficeSim::revokeTokens() {
  std::lock_guard lock(mutex_);
  valid_.clear();
}

// Copies the matching records in arrival order.
std::vector<Received> BackOfficeSim::received(const std::string& method) const {
  std::lock_guard lock(mutex_);
  std::vector<Received> found;
  for (const auto& r : received_)
    if (r.method == method) found.push_back(r);
  return found;
}

std::vector<AuthRequest> BackOfficeSim::authRequests() const {
  std::lock_guard lock(mutex_);
  return authRequests_;
}

std::vector<std::string> BackOfficeSim::issuedTokens() const {
  std::lock_guard lock(mutex_);
  return issued_;
}

// Without requireToken, any header passes, even an empty one. Otherwise it must begin with "Bearer
// " in exactly that case and name a token in valid_.
bool BackOfficeSim::acceptsAuthorization(const std::string& authorization) const {
  if (!options_.requireToken) return true;
  static constexpr std::string_view kBearer = "Bearer ";
  if (!authorization.starts_with(kBearer)) return false;
  std::lock_guard lock(mutex_);
  return valid_.count(authorization.substr(kBearer.size())) > 0;
}

// The observer is copied under the lock and called outside it, so it may call back into the
// simulator without holding mutex_.
void BackOfficeSim::record(Received received) {
  std::function<void(const Received&)> observer;
  {
    std::lock_guard lock(mutex_);
    received_.push_back(received);
    observer = observer_;
  }
  if (observer) observer(received);
}

void BackOfficeSim::onReceived(std::function<void(const Received&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

Step BackOfficeSim::nextStep(const std::string& method) {
  std::lock_guard lock(mutex_);
  auto found = scripts_.find(method);
  // With nothing queued for the method, the answer is a default Step.
  if (found == scripts_.end() || found->second.empty()) return {};
  Step step = std::move(found->second.front());
  found->second.pop_front();
  return step;
}

void BackOfficeSim::setResponder(const std::string& method, Responder responder) {
  std::lock_guard lock(mutex_);
  responders_[method] = std::move(responder);
}

// Scripted steps win. A responder is asked only when the method's queue is empty, and a responder
// answering nullopt yields a default Step.
Step BackOfficeSim::nextStep(const std::string& method, const std::string& request) {
  Responder responder;
  {
    std::lock_guard lock(mutex_);
    auto scripted = scripts_.find(method);
    if (scripted == scripts_.end() || scripted->second.empty()) {
      auto found = responders_.find(method);
      if (found != responders_.end()) responder = found->second;
    }
  }
  if (responder) {
    // Outside the lock: a responder may read the simulator.
    if (std::optional<Step> step = responder(request)) return std::move(*step);
    return {};
  }
  return nextStep(method);
}

std::optional<std::string> BackOfficeSim::standingReply(const std::string& method) const {
  std::lock_guard lock(mutex_);
  auto found = standing_.find(method);
  if (found == standing_.end()) return std::nullopt;
  return found->second;
}

// Expired entries are pruned on each add, so finished timers do not pile up.
void BackOfficeSim::track(std::weak_ptr<asio::steady_timer> timer) {
  std::lock_guard lock(mutex_);
  std::erase_if(timers_, [](const auto& weak) { return weak.expired(); });
  timers_.push_back(std::move(timer));
}

// Every login request is recorded first, even ones that fail. Scripted replies are used in order
// before any credential check.
AuthReply BackOfficeSim::login(const std::string& body, const std::string& contentType) {
  std::lock_guard lock(mutex_);
  authRequests_.push_back({contentType, body});
  if (!authScript_.empty()) {
    AuthReply reply = std::move(authScript_.front());
    authScript_.pop_front();
    // A scripted token is as good as an issued one.
    const auto answer = nlohmann::json::parse(reply.body, nullptr, false);
    if (answer.is_object() && answer.contains("token") && answer["token"].is_string()) {
      valid_.insert(answer["token"].get<std::string>());
      issued_.push_back(answer["token"].get<std::string>());
    }
    return reply;
  }
  const auto request = nlohmann::json::parse(body, nullptr, false);
  if (!contentType.starts_with("application/json") || !request.is_object())
    return {400, R"({"message":"expected a JSON object"})"};
  const Credentials& expected = options_.credentials;
  // A missing or non-string field reads as "", so an empty expected credential is matched by an
  // absent field.
  auto text = [&request](const char* key) {
    auto found = request.find(key);
    return found != request.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  if (text("userType") != expected.userType || text("id") != expected.id ||
      text("domain") != expected.domain || text("password") != expected.password)
    return {401, R"({"message":"invalid credentials"})"};
  std::string token = newToken();
  valid_.insert(token);
  issued_.push_back(token);
  return {200, nlohmann::json{{"token", token}}.dump()};
}

}  // namespace backoffice
