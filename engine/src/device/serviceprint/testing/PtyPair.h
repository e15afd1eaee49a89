// A pseudo-terminal pair standing in for a serial printer in tests: the printer side opens
// `path()`, the test reads what arrived on the far end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace pelmo::testing {

// A pseudo-terminal whose far end the test reads; one extra handle on the printer's end keeps
// the pair up while the printer opens and closes its end for each page.
class PtyPair {
 public:
  PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    path_ = ptsname(master_);
    keep_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~PtyPair() {
    if (keep_ >= 0) close(keep_);
    if (master_ >= 0) close(master_);
  }
  const std::string& path() const { return path_; }
  // Reads until the text has arrived `count` times, or nothing came for five seconds.
  std::string readUntil(const std::string& text, int count) {
    std::string got;
    auto seen = [&] {
      int n = 0;
      for (auto at = got.find(text); at != std::string::npos; at = got.find(text, at + 1)) ++n;
      return n;
    };
    while (seen() < count) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 5000) <= 0) break;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  int keep_ = -1;
  std::string path_;
};

}  // namespace pelmo::testing
