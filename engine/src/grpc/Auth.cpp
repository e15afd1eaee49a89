/*
 * Performs the token login with libcurl and screens what reaches the log. authenticate builds the
 * JSON body, runs one easy handle with a size cap and finite timeouts, and hands the status and
 * body to readReply. readReply returns the token or writes a single failure line. A refusal body
 * goes through refusalExcerpt, which hides secret entries, then every spelling of the password,
 * then flattens and trims the text.
 */
#include "grpc/Auth.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>

#include "Util/Log.h"
#include "pelmo/CallLog.h"
#include "pelmo/Json.h"
#include "pelmo/PeerJson.h"

namespace pelmo {

namespace {

constexpr std::string_view kTag = "gRPC";
// A reply above 1 MiB makes collect refuse the chunk, so curl_easy_perform fails instead of
// buffering without bound.
constexpr std::size_t kMaxReplyBytes = 1024 * 1024;

// call_once makes curl_global_init run a single time per process, before the first easy handle,
// even when logins run on several threads.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Example: with 1,048,000 bytes held, a 1,000-byte chunk would pass the 1,048,576 cap, so 0 is
// returned, and curl treats any count other than bytes as a write error.
size_t collect(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<std::string*>(target);
  const size_t bytes = size * count;
  if (body->size() + bytes > kMaxReplyBytes) return 0;  // curl reports a write error
  body->append(data, bytes);
  return bytes;
}

constexpr std::size_t kMaxExcerpt = 200;

std::string maskAll(std::string text, std::string_view secret) {
  if (secret.empty()) return text;
  // The search resumes just past the inserted mask, so a mask that itself contains the secret is
  // not matched again and the loop ends.
  for (auto at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + CallLog::kMask.size()))
    text.replace(at, secret.size(), CallLog::kMask);
  return text;
}

// The password as it appears in the body: byte for byte, and inside a JSON text both with
// its non-ASCII characters kept and written as \uXXXX.
std::string maskPassword(std::string text, const std::string& password) {
  if (password.empty()) return text;
  // dump of a string gives it inside quotes; inner drops the first and last character.
  const auto inner = [](std::string quoted) { return quoted.substr(1, quoted.size() - 2); };
  const Json value(password);
  text = maskAll(std::move(text), password);
  text = maskAll(std::move(text), inner(value.dump(-1, ' ', false, Json::error_handler_t::replace)));
  return maskAll(std::move(text), inner(value.dump(-1, ' ', true, Json::error_handler_t::replace)));
}

// What a refusal body may show in the log: a JSON body with every secret entry hidden,
// the password hidden wherever it appears, on one line, cut to a short excerpt.
std::string refusalExcerpt(const std::string& body, const std::string& password) {
  bool tooDeep = false;
  // A body nested too deeply is never shown: kTooDeepText takes its place.
  const Json parsed = parsePeerJson(body, &tooDeep);
  std::string text = tooDeep               ? std::string(kTooDeepText)
                     : parsed.is_discarded() ? body
                                             : CallLog::masked(parsed).dump(
                                                   -1, ' ', false, Json::error_handler_t::replace);
  text = maskPassword(std::move(text), password);
  // Control bytes become spaces so the excerpt stays on one log line.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  if (text.size() <= kMaxExcerpt) return text;
  std::size_t cut = kMaxExcerpt;
  // Never in the middle of a UTF-8 character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text + "...";
}

void failed(std::string_view why) {
  Log::w(kTag, "Authentication failed: " + std::string(why));
}

}  // namespace

std::optional<std::string> Auth::authenticate(const std::string& domain, const std::string& id,
                                              const std::string& password,
                                              const std::string& userType) const {
  if (!baseUrl_) throw std::logic_error("Token login without an authentication server URL");
  const std::string url = *baseUrl_ + "/v2/auth";
  if (url.starts_with("http://"))
    Log::w(kTag, "Token login over plain http: the credentials travel unencrypted");

  Json request;
  request["userType"] = userType;
  request["id"] = id;
  request["domain"] = domain;
  request["password"] = password;
  request["token"] = nullptr;
  const std::string body = request.dump();

  initCurlOnce();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    failed("could not start an HTTP request");
    return std::nullopt;
  }
  std::unique_ptr<curl_slist, SlistDeleter> headers(
      curl_slist_append(nullptr, "Content-Type: application/json; charset=UTF-8"));
  std::string reply;
  // On failure curl writes a readable cause here; if it stays empty, the code's generic text is
  // logged instead.
  char error[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  // NOSIGNAL keeps curl from using signals for its timeouts, which matters when the login runs on
  // a worker thread.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(kConnectTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(kTimeout.count()));

  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    failed(error[0] ? error : curl_easy_strerror(code));
    return std::nullopt;
  }
  long status = 0;
  // status stays 0 if curl reports none, and 0 / 100 is 0, so readReply treats that as a refusal.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return readReply(status, reply, password);
}

std::optional<std::string> Auth::readReply(long status, const std::string& reply,
                                           const std::string& password) {
  // Integer division: 200 and 299 give 2 and pass, while 199 gives 1 and 300 gives 3, and both are
  // refused.
  if (status / 100 != 2) {
    Log::w(kTag, "Authentication failed: [" + std::to_string(status) + "]" +
                     refusalExcerpt(reply, password));
    return std::nullopt;
  }

  // The parser's own error texts quote the reply, which may hold a token: say only why.
  const Json answer = parsePeerJson(reply);
  if (answer.is_discarded()) {
    failed("the reply is not JSON");
    return std::nullopt;
  }
  if (!answer.is_object()) {
    failed("the reply is not a JSON object");
    return std::nullopt;
  }
  const auto token = answer.find("token");
  if (token == answer.end() || token->is_null()) {
    failed("the reply has no token");
    return std::nullopt;
  }
  // A number, an object or an empty text is refused; get_ref reads the string without copying it.
  if (!token->is_string() || token->get_ref<const std::string&>().empty()) {
    failed("the reply's token is not a non-empty text");
    return std::nullopt;
  }
  return token->get<std::string>();
}

}  // namespace pelmo
