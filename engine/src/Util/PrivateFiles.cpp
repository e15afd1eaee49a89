/*
 * Creates folders and files that only their owner can use, and narrows the rights of existing
 * ones. `createFolder` makes each missing level with owner-only rights. The `keep…Private` pair
 * strips group and other rights and reports what it found. `prepareFile` creates or opens a file
 * and strips the same bits. File checks and changes go through an opened descriptor, so the file
 * that gets changed is the file that was examined.
 */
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
  // The loop walks up from the absolute path, collecting levels until it reaches one that exists
  // or the root; the creation runs top-down. For example, with /a present, /a/b/c gives /a/b, then
  // /a/b/c.
  for (auto p = std::filesystem::absolute(folder); !std::filesystem::exists(p);
       p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Only a folder this call created gets owner-only rights; one that already existed keeps its
    // rights.
    if (std::filesystem::create_directory(*it))
      std::filesystem::permissions(*it, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
  }
  // Also reached when the path exists as a file.
  if (!std::filesystem::is_directory(folder))
    throw std::system_error(std::make_error_code(std::errc::not_a_directory),
                            "cannot create " + folder.string());
}

bool PrivateFiles::keepFolderPrivate(const std::filesystem::path& folder) {
  createFolder(folder);
  const auto perms = std::filesystem::status(folder).permissions();
  constexpr auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
  // Returns false when there was nothing to remove, and true after it removed the bits.
  if ((perms & others) == std::filesystem::perms::none) return false;
  std::filesystem::permissions(folder, others, std::filesystem::perm_options::remove);
  return true;
}

PrivateFiles::FileState PrivateFiles::keepFilePrivate(const std::filesystem::path& file) {
  struct stat seen {};
  if (::lstat(file.c_str(), &seen) != 0) {
    if (errno == ENOENT) return FileState::kMissing;
    throw std::system_error(errno, std::generic_category(), "cannot read " + file.string());
  }
  if (!S_ISREG(seen.st_mode)) return FileState::kNotRegular;
  if ((seen.st_mode & 0077) == 0) return FileState::kPrivate;
  // Opened without following a link and without waiting for a writer (should a pipe have
  // taken its place since), then checked and changed through the descriptor: what is
  // narrowed is the file that was checked. A file its owner may only write is opened so.
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(file.c_str(), O_RDONLY | kFlags);
  if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_WRONLY | kFlags);
  if (fd < 0) {
    if (errno == ENOENT) return FileState::kMissing;
    if (errno == ELOOP || errno == ENXIO) return FileState::kNotRegular;
    throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
  }
  struct stat opened {};
  FileState state = FileState::kNarrowed;
  int failure = 0;
  if (::fstat(fd, &opened) != 0) {
    failure = errno;
  } else if (!S_ISREG(opened.st_mode)) {
    state = FileState::kNotRegular;
  } else if ((opened.st_mode & 0077) == 0) {
    state = FileState::kPrivate;
  } else if (::fchmod(fd, opened.st_mode & 0600) != 0) {
    failure = errno;
  }
  ::close(fd);
  // The descriptor is closed before the throw, so no failure leaks it.
  if (failure != 0)
    throw std::system_error(failure, std::generic_category(), "cannot restrict " + file.string());
  return state;
}

void PrivateFiles::prepareFile(const std::filesystem::path& file) {
  // The creation mode applies only to a new file. An existing file is narrowed with the mask 0700,
  // which, unlike `keepFilePrivate`, keeps the owner's execute bit.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
  struct stat st {};
  const bool narrowed = ::fstat(fd, &st) == 0 && ((st.st_mode & 0077) == 0 ||
                                                  ::fchmod(fd, st.st_mode & 0700) == 0);
  // Saved before `close`, which may overwrite errno.
  const int saved = errno;
  ::close(fd);
  if (!narrowed)
    throw std::system_error(saved, std::generic_category(), "cannot restrict " + file.string());
}

}  // namespace pelmo
