// The item domain's picture store, served by the process-wide object-store client: each
// download goes to `S3Client::downloadImage` of the image bucket, with its errors unchanged.
// Holds no state; engine thread only.
#pragma once

#include "item/ItemServices.h"

namespace pelmo {

class S3ImageStore final : public item::ImageStore {
 public:
  asio::awaitable<std::optional<std::string>> downloadImage(
      std::string key, std::optional<std::string> md5) override;
};

}  // namespace pelmo
