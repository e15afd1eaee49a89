/*
 * Implements the non-template part of the server link. setUrl opens a channel and builds stubs
 * without metadata. login runs token authentication on a worker through offload and, on success,
 * rebuilds the stubs with a bearer header. The stubs are always replaced as a whole, never changed
 * in place. The source setters and setTargetHosts rebuild header state while keeping the other
 * source values.
 */
#include "grpc/GRpcBaseClient.h"

#include <stdexcept>

#include "Util/Log.h"

namespace pelmo {

namespace {
constexpr std::string_view kTag = "gRPC";
}

GRpcBaseClient::GRpcBaseClient(CommonHeader::TargetHosts hosts,
                               std::shared_ptr<ReconnectClock> clock)
    : header_(std::move(hosts)), clock_(std::move(clock)) {
  // An explicitly passed null clock also falls back to the steady clock, so tryRequest can always
  // use clock_.
  if (!clock_) clock_ = ReconnectClock::steady();
}

void GRpcBaseClient::setUrl(const std::optional<std::string>& url) {
  // No URL leaves the channel, the stubs and the token as they are.
  if (!url) return;
  Log::i(kTag, "gRPC URL: " + *url);
  const ServerAddress address = ServerAddress::parse(*url);
  // The new stubs carry empty metadata, so a bearer from an earlier login is no longer sent
  // although token_ is kept.
  stubs_ = ServiceStubs::create(ServiceStubs::openChannel(address), {});
}

void GRpcBaseClient::setAuthUrl(std::string url) {
  Log::i(kTag, "Auth URL: " + url);
  auth_.setBaseUrl(std::move(url));
}

asio::awaitable<bool> GRpcBaseClient::login(std::string domain, std::string loginId,
                                            std::string password, std::string userType) {
  if (!auth_.baseUrl()) throw std::logic_error("Token login without an authentication server URL");
  // The worker gets its own copy of auth_ and the moved credentials, so it reads nothing this
  // object owns while the engine thread goes on.
  auto work = [auth = auth_, domain = std::move(domain), loginId = std::move(loginId),
               password = std::move(password), userType = std::move(userType)]() {
    return auth.authenticate(domain, loginId, password, userType);
  };
  std::optional<std::string> token = co_await offload(std::move(work));
  // Assigned before the branch, so a failed login also clears an earlier token.
  token_ = token;
  if (!token) {
    // Rebuilding with empty metadata stops an old bearer being sent. This is skipped without a
    // channel because authenticated would throw.
    if (stubs_) authenticated({});
    co_return false;
  }
  setToken(std::move(token));
  co_return true;
}

void GRpcBaseClient::setToken(std::optional<std::string> token) {
  token_ = std::move(token);
  // Without a token or a channel only token_ changes; the stubs are left as they are.
  if (!token_ || !stubs_) return;
  // gRPC accepts only lower-case metadata keys; HTTP/2 sends every header name so.
  authenticated({{"authorization", "Bearer " + *token_}});
}

void GRpcBaseClient::authenticated(ServiceStubs::Metadata metadata) {
  if (!stubs_) throw std::logic_error("No channel to the server: set its URL first");
  // Same channel, new metadata; holders of the old stub set keep using it until they drop it.
  stubs_ = ServiceStubs::create(stubs_->channel(), std::move(metadata));
}

std::shared_ptr<const ServiceStubs> GRpcBaseClient::stubs() const {
  if (!stubs_) throw std::logic_error("No channel to the server: set its URL first");
  return stubs_;
}

void GRpcBaseClient::setSourceService(std::optional<std::string> value) {
  // Copy, change one field, store back, so the other two source values stay as they were.
  auto source = header_.source();
  source.service = std::move(value);
  header_.setSource(std::move(source));
}

void GRpcBaseClient::setSourceVersion(std::optional<std::string> value) {
  auto source = header_.source();
  source.version = std::move(value);
  header_.setSource(std::move(source));
}

void GRpcBaseClient::setSourceAddress(std::optional<std::string> value) {
  auto source = header_.source();
  source.address = std::move(value);
  header_.setSource(std::move(source));
}

void GRpcBaseClient::setTargetHosts(CommonHeader::TargetHosts hosts) {
  auto source = header_.source();
  // The header is rebuilt with its default clock; only the source values carry over.
  header_ = CommonHeader(std::move(hosts));
  header_.setSource(std::move(source));
}

void GRpcBaseClient::logStatus(const GrpcStatusError& error) {
  // Printed as, for example, "GRPC ERROR: [14]" directly followed by the status message.
  Log::e(kTag, "GRPC ERROR: [" + std::to_string(error.code()) + "]" + error.message());
}

void GRpcBaseClient::logLine(std::string_view line) {
  Log::i(kTag, line);
}

void GRpcBaseClient::setDeadlines(std::chrono::milliseconds unary,
                                  std::chrono::milliseconds stream) {
  // Each value is checked separately: setDeadlines(0ms, 5000ms) keeps the 2-minute unary default
  // and sets a 5-second stream deadline.
  unaryDeadline_ = unary > std::chrono::milliseconds::zero() ? unary : kDefaultUnaryDeadline;
  streamDeadline_ = stream > std::chrono::milliseconds::zero() ? stream : kDefaultStreamDeadline;
}

}  // namespace pelmo
