#include "Util/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace pelmo {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Removing the last name of a file frees its blocks, and where the disk is mounted to
// discard freed blocks at once that waits for the device. A replaced file is therefore held
// open across the rename and closed here, off the writer's thread: its name is gone the
// moment the rename returns, only the freeing of its blocks happens later.
class Releaser {
 public:
  static Releaser& instance() {
    // Never destroyed: the thread may still close a file while the program exits.
    static auto* releaser = new Releaser();
    return *releaser;
  }
  void release(int fd) {
    {
      std::lock_guard lock(mutex_);
      fds_.push_back(fd);
    }
    wake_.notify_one();
  }

 private:
  Releaser() { std::thread([this] { run(); }).detach(); }
  [[noreturn]] void run() {
    std::vector<int> closing;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !fds_.empty(); });
        closing.swap(fds_);
      }
      for (int fd : closing) ::close(fd);
      closing.clear();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<int> fds_;
};

AtomicFile::ReadFault& readFault() {
  static AtomicFile::ReadFault fault;
  return fault;
}

}  // namespace

void AtomicFile::write(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) fail("cannot create " + temp.string());
  auto abandon = [&](const std::string& what) {
    const int saved = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    errno = saved;
    fail(what);
  };
  // An existing temporary file keeps its mode through O_CREAT: narrow it explicitly.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) abandon("cannot restrict " + temp.string());
  for (std::size_t done = 0; done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("cannot write " + temp.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) abandon("cannot flush " + temp.string());
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    fail("cannot close " + temp.string());
  }
  const int replaced = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    if (replaced >= 0) ::close(replaced);
    ::unlink(temp.c_str());
    errno = saved;
    fail("cannot replace " + path.string());
  }
  if (replaced >= 0) Releaser::instance().release(replaced);
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) fail("cannot open " + folder.string());
  const int synced = ::fsync(dir);
  ::close(dir);
  if (synced != 0) fail("cannot flush " + folder.string());
}

AtomicFile::ReadFault AtomicFile::setReadFault(ReadFault fault) {
  return std::exchange(readFault(), std::move(fault));
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path) {
  if (const auto& fault = readFault()) {
    if (const int error = fault(path); error != 0) {
      if (error == ENOENT) return std::nullopt;
      errno = error;
      fail("cannot read " + path.string());
    }
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("cannot open " + path.string());
  }
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      errno = saved;
      fail("cannot read " + path.string());
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

}  // namespace pelmo
