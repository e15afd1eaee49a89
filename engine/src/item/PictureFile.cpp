/*
 * Replaces a file's contents so that readers see either the old bytes or the new ones whole. The
 * bytes go to a temporary file beside the target that has a random name. They are written in full
 * and synced to disk, and the file is closed and renamed over the target. If any step fails, the
 * temporary file is removed and a std::system_error carrying the errno is thrown.
 */
#include "item/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "Util/Security.h"
#include "Util/SecureRandom.h"

namespace pelmo::item {
namespace {

[[noreturn]] void fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

void PictureFile::replace(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::path temp = path;
  // Eight random bytes hex-encoded give each call its own name, so concurrent writers of one path
  // never open the same temporary file.
  temp += ".part-" + Security::hexEncode(SecureRandom::bytes(8));
  // O_EXCL makes the open fail rather than reuse an existing file of that name, and O_NOFOLLOW
  // refuses a symlink there.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
  if (fd < 0) fail(errno, "cannot create " + temp.string());
  auto abandon = [&](const std::string& what) {
    // errno is saved first because close and unlink may overwrite it.
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    fail(error, what);
  };
  // A write may take fewer bytes than asked for, so this loops until every byte is written; EINTR
  // retries the write.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("cannot write " + temp.string());
    }
    done += static_cast<std::size_t>(n);
  }
  // The data is synced before the rename, so the name never points at unwritten bytes.
  if (::fsync(fd) != 0) abandon("cannot flush " + temp.string());
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    fail(error, "cannot close " + temp.string());
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    fail(error, "cannot replace " + path.string());
  }
}

}  // namespace pelmo::item
