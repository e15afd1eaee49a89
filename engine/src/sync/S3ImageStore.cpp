#include "sync/S3ImageStore.h"

#include <utility>

#include "sync/S3Client.h"

// g++ 12 reports asio's coroutine frames as freed by a mismatched delete; asio allocates
// and frees them through one pair of its own operators, so the report is false.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace pelmo {

asio::awaitable<std::optional<std::string>> S3ImageStore::downloadImage(
    std::string key, std::optional<std::string> md5) {
  std::optional<std::string> bytes =
      co_await S3Client::instance().downloadImage(std::move(key), std::move(md5));
  co_return bytes;
}

}  // namespace pelmo
