#include "FileOps.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vst::port {

namespace {

// The daily files sit beside the file with the master keys and show what the terminal
// was asked: owner-only, whatever the umask.
std::FILE* OpenForAppend(const std::string& path) {
#ifdef _WIN32
  return std::fopen(path.c_str(), "ab");
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & 0077) != 0) ::fchmod(fd, st.st_mode & 0700);
  std::FILE* f = ::fdopen(fd, "ab");
  if (f == nullptr) ::close(fd);
  return f;
#endif
}

}  // namespace

std::optional<std::uint64_t> AppendToFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = OpenForAppend(path);
  if (f == nullptr) return std::nullopt;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const long size = std::ftell(f);
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

AppendingFile::~AppendingFile() {
  Close();
}

#ifdef _WIN32

std::optional<std::uint64_t> AppendingFile::Append(const std::string& path,
                                                   std::string_view bytes) {
  return AppendToFile(path, bytes);
}

void AppendingFile::Close() {}

#else

std::optional<std::uint64_t> AppendingFile::Append(const std::string& path,
                                                   std::string_view bytes) {
  // One look at the path per line tells whether the open file is still the one it names.
  struct stat st {};
  const bool named = ::stat(path.c_str(), &st) == 0;
  if (m_fd >= 0 && (path != m_path || !named || static_cast<std::uint64_t>(st.st_dev) != m_device ||
                    static_cast<std::uint64_t>(st.st_ino) != m_inode))
    Close();
  if (m_fd < 0) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return std::nullopt;
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return std::nullopt;
    }
    m_fd = fd;
    m_path = path;
    m_device = static_cast<std::uint64_t>(st.st_dev);
    m_inode = static_cast<std::uint64_t>(st.st_ino);
  }
  if ((st.st_mode & 0077) != 0) ::fchmod(m_fd, st.st_mode & 0700);
  // The size the file had when it was looked at, plus this line: what the rollover needs.
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Close();
      return std::nullopt;
    }
    done += static_cast<std::size_t>(n);
  }
  return size + bytes.size();
}

void AppendingFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

#endif

bool MoveFileTo(const std::string& from, const std::string& to) {
  std::error_code ec;
  // The platform's move refuses an existing target; keep that, so a rolled-over file
  // is never overwritten by a second roll-over in the same second.
  if (std::filesystem::exists(to, ec)) return false;
  std::filesystem::rename(from, to, ec);
  return !ec;
}

bool ReadableByOthers(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
#endif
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
