#include "sync/S3Client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <mutex>
#include <utility>
#include <vector>

#include "Engine.h"
#include "Util/Clock.h"
#include "Util/Log.h"

namespace pelmo {
namespace {

constexpr std::string_view kEmptyPayloadHash =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

std::string sha256Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return hex(digest, size);
}

std::string hmac(std::string_view key, std::string_view data) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &size))
    throw std::runtime_error("HMAC-SHA256 failed");
  return std::string(reinterpret_cast<const char*>(mac), size);
}

// Percent-encodes every byte but the unreserved ones and (in paths) the slash, as S3's
// canonical URI expects; the request path is written the same way so both agree.
std::string uriEncode(std::string_view text, bool keepSlash) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' ||
        (keepSlash && c == '/')) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    }
  }
  return out;
}

bool isDomainName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.back() == '.') host.remove_suffix(1);
  std::size_t start = 0;
  while (start <= host.size()) {
    const std::size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (const unsigned char c : label)
      if (!std::isalnum(c) && c != '-') return false;
    start = dot + 1;
  }
  // An all-numeric name would be a malformed address, not a name.
  return !std::all_of(host.begin(), host.end(),
                      [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

bool isIpAddress(std::string_view host) {
  unsigned char buffer[16];
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    const std::string inner(host.substr(1, host.size() - 2));
    return inet_pton(AF_INET6, inner.c_str(), buffer) == 1;
  }
  const std::string text(host);
  return inet_pton(AF_INET, text.c_str(), buffer) == 1;
}

std::string urlPart(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return {};
  std::string out(value);
  curl_free(value);
  return out;
}

// "yyyyMMddTHHmmssZ" of an instant.
std::string amzDate(UtcTime instant) {
  using namespace std::chrono;
  const auto day = floor<days>(instant);
  const year_month_day date(day);
  const hh_mm_ss time(floor<seconds>(instant - day));
  return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                     time.hours().count(), time.minutes().count(), time.seconds().count());
}

// The text between <tag> and </tag> in an S3 error document; empty when absent.
std::string xmlValue(std::string_view body, std::string_view tag) {
  const std::string open = "<" + std::string(tag) + ">";
  const std::string close = "</" + std::string(tag) + ">";
  const auto start = body.find(open);
  if (start == std::string_view::npos) return {};
  const auto end = body.find(close, start + open.size());
  if (end == std::string_view::npos) return {};
  return std::string(body.substr(start + open.size(), end - start - open.size()));
}

// One signed GET of a path-style object URL.
struct SignedGet {
  std::string url;
  std::vector<std::string> headers;
};

SignedGet signGet(const S3Client::Connection& c, const std::string& bucket, const std::string& key,
                  UtcTime now, std::string_view method = "GET") {
  const bool defaultPort = c.port == (c.tls ? 443 : 80);
  const std::string hostHeader = defaultPort ? c.host : c.host + ":" + std::to_string(c.port);
  const std::string path = "/" + uriEncode(bucket, false) + "/" + uriEncode(key, true);
  const std::string date = amzDate(now);
  const std::string day = date.substr(0, 8);
  const std::string scope = day + "/" + c.region + "/s3/aws4_request";
  const std::string signedHeaders = "host;x-amz-content-sha256;x-amz-date";

  const std::string canonical = std::string(method) + "\n" + path + "\n\nhost:" + hostHeader +
                                "\nx-amz-content-sha256:" + std::string(kEmptyPayloadHash) +
                                "\nx-amz-date:" + date + "\n\n" + signedHeaders + "\n" +
                                std::string(kEmptyPayloadHash);
  const std::string toSign =
      "AWS4-HMAC-SHA256\n" + date + "\n" + scope + "\n" + sha256Hex(canonical);
  std::string signingKey = hmac("AWS4" + c.secretKey, day);
  signingKey = hmac(signingKey, c.region);
  signingKey = hmac(signingKey, "s3");
  signingKey = hmac(signingKey, "aws4_request");
  const std::string mac = hmac(signingKey, toSign);
  const std::string signature =
      hex(reinterpret_cast<const unsigned char*>(mac.data()), mac.size());

  SignedGet out;
  out.url = std::string(c.tls ? "https://" : "http://") + c.host + ":" + std::to_string(c.port) +
            path;
  out.headers = {
      "Host: " + hostHeader,
      "x-amz-content-sha256: " + std::string(kEmptyPayloadHash),
      "x-amz-date: " + date,
      "Authorization: AWS4-HMAC-SHA256 Credential=" + c.accessKey + "/" + scope +
          ", SignedHeaders=" + signedHeaders + ", Signature=" + signature,
  };
  return out;
}

struct Transfer {
  CURL* curl = nullptr;
  const std::function<void(std::string_view)>* chunk = nullptr;
  long status = 0;
  std::string errorBody;
  std::size_t maxBytes = 0;
  std::size_t received = 0;
  bool tooLarge = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (transfer->status == 0) curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &transfer->status);
  if (transfer->status >= 300) {
    // An error document is small; more than that is not worth keeping.
    if (transfer->errorBody.size() < 64 * 1024) transfer->errorBody.append(data, bytes);
  } else {
    // A body sent without its length (or longer than announced) is counted as it streams.
    if (bytes > transfer->maxBytes - transfer->received) {
      transfer->tooLarge = true;
      return 0;  // ends the transfer
    }
    transfer->received += bytes;
    (*transfer->chunk)(std::string_view(data, bytes));
  }
  return bytes;
}

S3Error tooLarge(std::size_t maxBytes, long status) {
  return S3Error("The object is larger than " + std::to_string(maxBytes) + " bytes",
                 static_cast<int>(status));
}

// Runs the GET, feeding 2xx body chunks to `chunk`, at most `maxBytes` of them; throws
// S3Error for anything else.
void runGet(const SignedGet& request, std::chrono::milliseconds connectTimeout,
            std::chrono::milliseconds stallTimeout, std::size_t maxBytes,
            const std::function<void(std::string_view)>& chunk) {
  globalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw S3Error("The object store client could not be created", 0);
  curl_slist* headers = nullptr;
  for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers,
                                                                         curl_slist_free_all);
  Transfer transfer;
  transfer.curl = curl.get();
  transfer.chunk = &chunk;
  transfer.maxBytes = maxBytes;
  char error[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
  // A transfer that moves less than a byte a second for the stall time is given up.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                   std::max(1L, static_cast<long>(stallTimeout.count() / 1000)));
  // An announced length above the cap is refused before any of the body is read.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  const CURLcode result = curl_easy_perform(h);
  if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    if (transfer.status == 0) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.status);
    throw tooLarge(maxBytes, transfer.status);
  }
  if (result != CURLE_OK)
    throw S3Error(std::string("Object store unreachable: ") +
                      (error[0] ? error : curl_easy_strerror(result)),
                  0);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.status);
  if (transfer.status < 200 || transfer.status >= 300) {
    std::string code = xmlValue(transfer.errorBody, "Code");
    std::string message = xmlValue(transfer.errorBody, "Message");
    std::string what = code.empty() ? "Object store error" : code;
    if (!message.empty()) what += ": " + message;
    throw S3Error(what + " (HTTP " + std::to_string(transfer.status) + ")",
                  static_cast<int>(transfer.status));
  }
}

// A header line "ETag: <value>" of a metadata reply; the value as sent, quotes and all.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  const std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  constexpr std::string_view kName = "etag:";
  if (line.size() > kName.size() &&
      std::equal(kName.begin(), kName.end(), line.begin(),
                 [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
    line.remove_prefix(kName.size());
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
      line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
      line.remove_suffix(1);
    *static_cast<std::string*>(user) = std::string(line);
  }
  return bytes;
}

// Runs a signed HEAD and answers the object's ETag; throws S3Error as runGet does (a
// metadata reply has no error document, so the status alone says what went wrong).
std::string runHead(const SignedGet& request, std::chrono::milliseconds connectTimeout,
                    std::chrono::milliseconds stallTimeout) {
  globalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw S3Error("The object store client could not be created", 0);
  curl_slist* headers = nullptr;
  for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers,
                                                                         curl_slist_free_all);
  std::string etag;
  char error[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &etag);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                   static_cast<long>((connectTimeout + stallTimeout).count()));
  const CURLcode result = curl_easy_perform(h);
  if (result != CURLE_OK)
    throw S3Error(
        std::string("Object store unreachable: ") + (error[0] ? error : curl_easy_strerror(result)),
        0);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) {
    const char* what = status == 404   ? "No such object"
                       : status == 403 ? "Access denied"
                                       : "Object store error";
    throw S3Error(std::string(what) + " (HTTP " + std::to_string(status) + ")",
                  static_cast<int>(status));
  }
  return etag;
}

}  // namespace

S3Client& S3Client::instance() {
  // Never destroyed: a fetch on a worker may still hold it while the program exits.
  static S3Client* const client = new S3Client;
  return *client;
}

S3Client::Connection S3Client::parseEndpoint(std::string_view endpoint) {
  globalInit();
  const std::string text(endpoint.empty() ? kDefaultEndpoint : endpoint);
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    throw std::invalid_argument("Object store endpoint is not a URL: " + text);
  const std::string scheme = urlPart(url.get(), CURLUPART_SCHEME);
  if (scheme != "https" && scheme != "http")
    throw std::invalid_argument("Object store endpoint needs http or https: " + text);
  Connection c;
  c.host = urlPart(url.get(), CURLUPART_HOST);
  if (!isDomainName(c.host) && !isIpAddress(c.host))
    throw std::invalid_argument("Object store endpoint has no valid host: " + text);
  c.tls = scheme == "https";
  c.port = c.tls ? 443 : 80;
  if (const std::string port = urlPart(url.get(), CURLUPART_PORT); !port.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
      throw std::invalid_argument("Object store endpoint has no valid port: " + text);
    c.port = value;
  }
  return c;
}

void S3Client::init(std::string accessKey, std::string bucket, std::string endpoint,
                    std::string region, std::string secretKey,
                    std::optional<std::string> imageBucket) {
  Connection c = parseEndpoint(endpoint);  // throws before anything changes
  c.accessKey = std::move(accessKey);
  c.secretKey = std::move(secretKey);
  c.region = std::move(region);
  client_ = std::make_shared<const Connection>(std::move(c));
  bucket_ = std::move(bucket);
  imageBucket_ = std::move(imageBucket);
}

void S3Client::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds stall) {
  connectTimeout_ = connect;
  stallTimeout_ = stall;
}

void S3Client::setMaxObjectBytes(std::size_t bytes) { maxObjectBytes_ = bytes; }

asio::awaitable<std::string> S3Client::download(std::string key) {
  if (!client_ || !bucket_) throw std::logic_error("The object store is not set up");
  const SignedGet request = signGet(*client_, *bucket_, key, Clock::current().nowUtc());
  ByteStream stream = [request, connect = connectTimeout_, stall = stallTimeout_,
                       maxBytes = maxObjectBytes_](
                          const std::function<void(std::string_view)>& chunk) {
    runGet(request, connect, stall, maxBytes, chunk);
  };
  std::string bytes = co_await _toBytes(std::move(stream));
  co_return bytes;
}

asio::awaitable<std::string> S3Client::_toBytes(ByteStream stream) {
  auto gather = [stream = std::move(stream)] {
    std::string bytes;
    bytes.reserve(1024);
    stream([&bytes](std::string_view chunk) { bytes.append(chunk); });
    return bytes;
  };
  std::string bytes = co_await offload(std::move(gather));
  co_return bytes;
}

asio::awaitable<std::optional<std::string>> S3Client::downloadImage(
    std::string key, std::optional<std::string> etag) {
  if (!client_) throw std::logic_error("The object store is not set up");
  if (!imageBucket_ || imageBucket_->empty())
    throw std::logic_error("The object store has no image bucket");
  // Signed with texts formatted independently of any locale: the process's default locale
  // is never switched, so nothing else the engine formats meanwhile is affected.
  const auto connection = client_;
  const std::string bucket = *imageBucket_;
  const auto connect = connectTimeout_;
  const auto stall = stallTimeout_;
  const std::size_t maxBytes = maxObjectBytes_;
  std::optional<S3Error> refused;
  try {
    const SignedGet head = signGet(*connection, bucket, key, Clock::current().nowUtc(), "HEAD");
    auto metadata = [head, connect, stall] { return runHead(head, connect, stall); };
    std::string tag = co_await offload(std::move(metadata));
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"')
      tag = tag.substr(1, tag.size() - 2);
    if (etag && *etag == tag) {
      Log::logPrint("downloadImage(" + key + "): Same ETag");
      co_return std::nullopt;
    }
    const SignedGet get = signGet(*connection, bucket, key, Clock::current().nowUtc());
    ByteStream stream = [get, connect, stall,
                         maxBytes](const std::function<void(std::string_view)>& chunk) {
      runGet(get, connect, stall, maxBytes, chunk);
    };
    std::string bytes = co_await _toBytes(std::move(stream));
    co_return bytes;
  } catch (const S3Error& error) {
    // A reply of the store itself; no reply at all is the caller's to handle.
    if (error.httpStatus() == 0) throw;
    refused = error;
  }
  Log::logPrint("downloadImage(" + key + "): " + refused->what());
  co_return std::nullopt;
}

}  // namespace pelmo
