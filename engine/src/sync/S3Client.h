// The engine's one reader of the S3-compatible object store in which the back office
// publishes table snapshots and item images.
//
// Configured at run time from a server reply (`init`) and fetching whole objects
// (`download`) with path-style GET requests ("/bucket/key") signed with Signature
// Version 4 (with "x-amz-content-sha256" sent and signed). The endpoint's scheme decides
// TLS ("https" only); its explicit port is honoured, else 443 or 80. The credentials live
// only inside the connection settings: never logged, never stored.
//
// `instance()` is created on first use and kept for the life of the program. Set-up and
// the start of a fetch belong to the engine thread; the transfer itself runs on the
// engine's worker pool and keeps the settings it started with, so a set-up made meanwhile
// applies to the next fetch. Store and network errors are thrown as `S3Error`, and so is an
// object larger than the object cap (by its announced length, or as it streams): it is
// refused before, or as soon as, it passes the cap, and nothing of it is handed on.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelmo {

// A refused or failed object-store request: the store's error code (for example
// "NoSuchKey") or the transfer's error, and the HTTP status (0 when none came back).
class S3Error : public std::runtime_error {
 public:
  S3Error(const std::string& what, int httpStatus)
      : std::runtime_error(what), httpStatus_(httpStatus) {}
  int httpStatus() const { return httpStatus_; }

 private:
  int httpStatus_;
};

class S3Client {
 public:
  // Where an empty endpoint leads: the public Amazon S3 service.
  static constexpr std::string_view kDefaultEndpoint = "https://s3.amazonaws.com";
  // The largest object fetched. Snapshots are zlib streams whose content may inflate to at
  // most 1 GiB; no such stream is longer than zlib's worst case for 1 GiB (deflate's stored
  // blocks: 5 bytes per 16 KiB at worst, plus header and trailer), so nothing valid is
  // refused while an endless or oversized reply cannot exhaust memory.
  static constexpr std::size_t kInflatedCap = std::size_t{1} << 30;
  static constexpr std::size_t kDefaultMaxObjectBytes = kInflatedCap + (kInflatedCap >> 12) +
                                                        (kInflatedCap >> 14) +
                                                        (kInflatedCap >> 25) + 13;

  // The connection to the store; replaced whole by each set-up.
  struct Connection {
    std::string host;  // as it appears in a URL: a name, an IPv4 address or "[v6]"
    bool tls = true;
    int port = 443;
    std::string accessKey;
    std::string secretKey;
    std::string region;
  };

  // A stream of byte chunks: calls `chunk` for each in arrival order, returns at its end,
  // throws at the first error. Runs on a worker thread.
  using ByteStream = std::function<void(const std::function<void(std::string_view)>& chunk)>;

  static S3Client& instance();

  // Sets the client up anew from a server reply. An endpoint whose host is neither a
  // domain name nor an IP address (or whose scheme or port is not usable) throws
  // std::invalid_argument and keeps the earlier set-up. No image bucket leaves none.
  void init(std::string accessKey, std::string bucket, std::string endpoint, std::string region,
            std::string secretKey, std::optional<std::string> imageBucket = std::nullopt);

  // The whole content of object `key` of the data bucket. Throws std::logic_error before
  // any set-up, S3Error when the store refuses or the transfer fails.
  asio::awaitable<std::string> download(std::string key);

  // The object `key` of the image bucket unless its entity tag (quotes removed) equals
  // `etag`, the tag of the local copy: a metadata request first, then the download for
  // another tag or none. An error reply of the store (no such object, refused access, a bad
  // name) answers none with a console line; no set-up, no image bucket and a transfer that
  // gets no reply are thrown. The process's locale is never touched.
  asio::awaitable<std::optional<std::string>> downloadImage(std::string key,
                                                            std::optional<std::string> etag);

  // Gathers a stream's chunks into one array, in arrival order; keeps nothing on error.
  static asio::awaitable<std::string> _toBytes(ByteStream stream);

  const std::optional<std::string>& imageBucket() const { return imageBucket_; }
  const std::optional<std::string>& bucket() const { return bucket_; }
  // The connection in force (none before the first set-up); for logs and tests.
  std::shared_ptr<const Connection> connection() const { return client_; }

  // Limits of one transfer: the time to connect, and how long it may stall.
  void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds stall);
  // The object cap of fetches started from now on (tests lower it).
  void setMaxObjectBytes(std::size_t bytes);
  std::size_t maxObjectBytes() const { return maxObjectBytes_; }

  // The connection an endpoint leads to (the same checks as `init`).
  static Connection parseEndpoint(std::string_view endpoint);

  S3Client(const S3Client&) = delete;
  S3Client& operator=(const S3Client&) = delete;

 private:
  S3Client() = default;

  std::shared_ptr<const Connection> client_;
  std::optional<std::string> bucket_;
  std::optional<std::string> imageBucket_;
  std::chrono::milliseconds connectTimeout_{10'000};
  std::chrono::milliseconds stallTimeout_{30'000};
  std::size_t maxObjectBytes_ = kDefaultMaxObjectBytes;
};

}  // namespace pelmo
