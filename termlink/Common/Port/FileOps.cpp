#include "FileOps.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vst::port {

std::optional<std::uint64_t> AppendToFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (f == nullptr) return std::nullopt;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const long size = std::ftell(f);
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

bool MoveFileTo(const std::string& from, const std::string& to) {
  std::error_code ec;
  // The platform's move refuses an existing target; keep that, so a rolled-over file
  // is never overwritten by a second roll-over in the same second.
  if (std::filesystem::exists(to, ec)) return false;
  std::filesystem::rename(from, to, ec);
  return !ec;
}

bool DeleteFileAt(const std::string& path) {
  std::error_code ec;
  return std::filesystem::remove(path, ec);
}

std::vector<std::string> ListFiles(const std::string& folder, std::string_view prefix,
                                   std::string_view suffix) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return names;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    std::string name = it->path().filename().string();
    if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
        name.ends_with(suffix))
      names.push_back(std::move(name));
  }
  return names;
}

}  // namespace vst::port
