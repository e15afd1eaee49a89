// What the object store's set-up reply and the app hand the picture store: the endpoint
// of the store (from the server's reply) and an image key. No input may crash either
// reader, and a key's local path always lies inside the image folder.
//
// Input: the endpoint, a NUL byte, then the image key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "item/ImageKey.h"
#include "sync/S3Client.h"

namespace {

constexpr std::string_view kImageDir = "/data/kiosk/images/";

bool inside(const std::string& path) {
  const auto folder = std::filesystem::path(kImageDir.substr(0, kImageDir.size() - 1));
  const auto relative = std::filesystem::path(path).lexically_normal().lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && *relative.begin() != "." &&
         path.starts_with(kImageDir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view endpoint = input.substr(0, split);
  const std::string_view key =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  try {
    pelmo::S3Client::parseEndpoint(endpoint);
  } catch (const std::invalid_argument&) {
    // Not a usable endpoint: the set-up keeps the one before.
  }
  const auto path = pelmo::item::ImageKey::localPath(kImageDir, key);
  if (path && !inside(*path)) std::abort();
  if (path && !pelmo::item::ImageKey::isValidKey(key)) std::abort();
  return 0;
}
