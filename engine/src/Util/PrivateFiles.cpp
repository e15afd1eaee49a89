#include "Util/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace pelmo {

void PrivateFiles::createFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  std::vector<std::filesystem::path> missing;
  for (auto p = std::filesystem::absolute(folder); !std::filesystem::exists(p);
       p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (std::filesystem::create_directory(*it))
      std::filesystem::permissions(*it, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
  }
  if (!std::filesystem::is_directory(folder))
    throw std::system_error(std::make_error_code(std::errc::not_a_directory),
                            "cannot create " + folder.string());
}

bool PrivateFiles::keepFolderPrivate(const std::filesystem::path& folder) {
  createFolder(folder);
  const auto perms = std::filesystem::status(folder).permissions();
  constexpr auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
  if ((perms & others) == std::filesystem::perms::none) return false;
  std::filesystem::permissions(folder, others, std::filesystem::perm_options::remove);
  return true;
}

bool PrivateFiles::keepFilePrivate(const std::filesystem::path& file) {
  const auto status = std::filesystem::status(file);
  if (!std::filesystem::exists(status)) return false;
  constexpr auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
  if ((status.permissions() & others) == std::filesystem::perms::none) return false;
  std::filesystem::permissions(file, others | std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::remove);
  return true;
}

void PrivateFiles::prepareFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
  struct stat st {};
  const bool narrowed = ::fstat(fd, &st) == 0 && ((st.st_mode & 0077) == 0 ||
                                                  ::fchmod(fd, st.st_mode & 0700) == 0);
  const int saved = errno;
  ::close(fd);
  if (!narrowed)
    throw std::system_error(saved, std::generic_category(), "cannot restrict " + file.string());
}

}  // namespace pelmo
