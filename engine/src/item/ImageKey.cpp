#include "item/ImageKey.h"

#include <algorithm>
#include <filesystem>

namespace pelmo::item {
namespace {

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

bool hasForbiddenCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c == '\\' || isControl(c); });
}

}  // namespace

bool ImageKey::isValidKey(std::string_view key) {
  if (key.empty() || key.front() == '/' || hasForbiddenCharacter(key)) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = key.find('/', start);
    const std::string_view segment =
        key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool ImageKey::isValidFileName(std::string_view fileName) {
  return fileName.find('/') == std::string_view::npos &&
         fileName.find("..") == std::string_view::npos && !hasForbiddenCharacter(fileName);
}

std::optional<std::string> ImageKey::localPath(std::string_view imageDir, std::string_view key) {
  if (imageDir.empty() || !isValidKey(key)) return std::nullopt;
  // The image folder text ends in a separator; without one the key would name a sibling.
  if (imageDir.back() != '/' && imageDir.back() != '\\') return std::nullopt;
  std::string joined(imageDir);
  joined += key;
  // The segment rules already keep the key inside the folder; checked again on the whole
  // path so that no later change of those rules can let a key out.
  const auto folder = std::filesystem::path(imageDir.substr(0, imageDir.size() - 1)).lexically_normal();
  const auto relative = std::filesystem::path(joined).lexically_normal().lexically_relative(folder);
  if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".") return std::nullopt;
  return joined;
}

}  // namespace pelmo::item
