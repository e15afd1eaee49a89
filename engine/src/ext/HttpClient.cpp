/*
 * Performs one blocking HTTP request with a fresh curl easy handle for each call. It builds the
 * header list, points the body and header callbacks at one Collected record, and sets TLS checks,
 * the method and the time-outs. It then runs the transfer and maps curl failures onto RestError
 * kinds. The body callback caps the reply at 8 MiB, and the header callback keeps the last status
 * line's reason phrase; both reach the Response only after a successful transfer. The handle and
 * the header list are owned by unique_ptrs, so they are freed on every exit path, throws included.
 */
#include "ext/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "pelmo/RestError.h"

namespace pelmo::http {
namespace {

// 8 * 1024 * 1024 = 8,388,608 bytes; collectBody refuses any chunk that would take the body past
// this.
constexpr std::size_t kMaxReplyBytes = 8 * 1024 * 1024;

// Lets unique_ptr free the handle and the header list when perform returns or throws.
struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Both callbacks share this record through the WRITEDATA and HEADERDATA pointers; it lives on
// perform's stack for the whole transfer.
struct Collected {
  std::string body;
  std::string reason;
};

size_t collectBody(char* data, size_t size, size_t count, void* target) {
  auto* collected = static_cast<Collected*>(target);
  const size_t bytes = size * count;
  // Returning fewer bytes than given makes curl abort with a write error, which perform throws as
  // RestError other. For example, with 8,388,000 bytes held, a 1,000-byte chunk is refused.
  if (collected->body.size() + bytes > kMaxReplyBytes) return 0;  // curl reports a write error
  collected->body.append(data, bytes);
  return bytes;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 401 Unauthorized").
size_t collectHeader(char* data, size_t size, size_t count, void* target) {
  auto* collected = static_cast<Collected*>(target);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // For "HTTP/1.1 401 Unauthorized\r\n" the CR LF is trimmed, the first space is at 8 and the
    // second at 12, so the reason is "Unauthorized". "HTTP/2 200" has no second space and gives an
    // empty reason. Each later status line overwrites the earlier one.
    const auto first = line.find(' ');
    const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    collected->reason = second == std::string_view::npos ? "" : std::string(line.substr(second + 1));
  }
  // The full count must be returned or curl aborts; header lines that are not status lines are
  // accepted and ignored.
  return bytes;
}

}  // namespace

Response perform(const Request& request, const Options& options) {
  static std::once_flag once;
  // curl_global_init must run once before any handle is made; call_once keeps that true when
  // several worker threads call perform together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw RestError(RestError::Kind::other, "curl_easy_init failed");
  CURL* handle = curl.get();

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& [name, value] : request.headers) {
    const std::string line = name + ": " + value;
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) throw RestError(RestError::Kind::other, "out of memory");
    // curl_slist_append returns the list head, which is the same pointer once the list is
    // non-empty. Releasing first keeps reset from freeing the very list it is handed. When the
    // append fails, the old list is still owned and is freed on the throw.
    headers.release();
    headers.reset(grown);
  }
  // curl would otherwise add "Expect: 100-continue" to larger posts and wait for it.
  curl_slist* grown = curl_slist_append(headers.get(), "Expect:");
  // If appending "Expect:" fails, the request simply goes out without it.
  if (grown) {
    headers.release();
    headers.reset(grown);
  }

  Collected collected;
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  // Stops curl from using signals, for example for DNS time-outs, which matters when it runs on
  // worker threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // curl writes its detailed message into error, which stays in scope until perform returns.
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &collected);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &collected);
  // Only http and https URLs are accepted; any other scheme fails as other.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.method == "POST") {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // curl reads the body in place rather than copying it; request is borrowed for the whole call,
    // so the body outlives the transfer.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else if (request.method != "GET") {
    // Any other method, such as "PUT", is sent by name, with no body set here.
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (options.connectTimeout.count() > 0)
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  // A 2000 ms connect and 5000 ms receive time-out give a 7000 ms total limit; a 5000 ms receive
  // time-out alone gives 5000 ms.
  if (options.receiveTimeout.count() > 0) {
    // curl limits the whole transfer: give it the connect allowance on top of the receive one.
    const auto connect = options.connectTimeout.count() > 0 ? options.connectTimeout.count() : 0;
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(connect + options.receiveTimeout.count()));
  }

  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    // Uses curl's detailed buffer when it holds anything, otherwise the generic text for the code.
    const std::string message = error[0] ? error : curl_easy_strerror(code);
    if (code == CURLE_OPERATION_TIMEDOUT) {
      // A nonzero connect time means the connection was made before the limit hit, so the time-out
      // counts as a receive time-out.
      curl_off_t connected = 0;
      curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
      throw RestError(connected > 0 ? RestError::Kind::receiveTimeout
                                    : RestError::Kind::connectTimeout,
                      message);
    }
    throw RestError(RestError::Kind::other, message);
  }
  Response response;
  // Any status, 4xx and 5xx included, is returned for the caller to judge.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
  response.reason = std::move(collected.reason);
  response.body = std::move(collected.body);
  return response;
}

}  // namespace pelmo::http
