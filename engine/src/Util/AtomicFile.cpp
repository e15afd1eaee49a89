#include "Util/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <future>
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

// One thread, beside the callers, for file work nobody waits for, done in the order given:
// background writes, and the closing of replaced files. Removing the last name of a file
// frees its blocks, and where the disk is mounted to discard freed blocks at once that
// waits for the device; so a replaced file is held open across the rename and closed here:
// its name is gone the moment the rename returns, only the freeing of its blocks comes later.
class FileWorker {
 public:
  static FileWorker& instance() {
    // Never destroyed: the thread may still finish a job while the program exits.
    static auto* worker = new FileWorker();
    return *worker;
  }
  void post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  FileWorker() { std::thread([this] { run(); }).detach(); }
  [[noreturn]] void run() {
    std::vector<std::function<void()>> running;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !jobs_.empty(); });
        running.swap(jobs_);
      }
      for (auto& job : running) job();
      running.clear();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::function<void()>> jobs_;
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
  if (replaced >= 0) FileWorker::instance().post([replaced] { ::close(replaced); });
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) fail("cannot open " + folder.string());
  const int synced = ::fsync(dir);
  ::close(dir);
  if (synced != 0) fail("cannot flush " + folder.string());
}

void AtomicFile::writeLater(std::filesystem::path path, std::string content,
                            std::function<void(std::exception_ptr)> done) {
  FileWorker::instance().post(
      [path = std::move(path), content = std::move(content), done = std::move(done)] {
        std::exception_ptr failure;
        try {
          write(path, content);
        } catch (...) {
          failure = std::current_exception();
        }
        if (done) done(failure);
      });
}

void AtomicFile::waitForLaterWrites() {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  FileWorker::instance().post([&done] { done.set_value(); });
  finished.wait();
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
