/*
 * Wraps one TCP socket handle behind platform switches, connecting in non-blocking mode so the
 * connect can be bounded and cut short, then returning to blocking mode. Each wait polls in slices
 * of at most `kSliceMs` and checks `m_interrupted` between slices; `Interrupt` sets that flag and
 * shuts the socket down from another thread, while only `Close` releases the handle. `Create` must
 * come before `Connect`.
 */
#include "Socket.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace vst::port {
namespace {

using Clock = std::chrono::steady_clock;

// Gives the milliseconds left before the deadline, never below 0 and capped at 2^30 so the value
// fits an int poll time-out.
int RemainingMs(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

#ifdef _WIN32
using NativeHandle = SOCKET;
#else
using NativeHandle = int;
#endif

// Polls one socket for the events; 1 ready, 0 nothing within the time, -1 failure.
int PollOne(NativeHandle h, bool forWrite, int timeoutMs) {
#ifdef _WIN32
  WSAPOLLFD p{};
  p.fd = h;
  p.events = forWrite ? POLLWRNORM : POLLRDNORM;
  const int n = WSAPoll(&p, 1, timeoutMs);
#else
  pollfd p{};
  p.fd = h;
  p.events = forWrite ? POLLOUT : POLLIN;
  int n;
  do {
    n = ::poll(&p, 1, timeoutMs);
  } while (n < 0 && errno == EINTR);
#endif
  if (n < 0) return -1;
  return n == 0 ? 0 : 1;
}

bool SetBlocking(NativeHandle h, bool blocking) {
#ifdef _WIN32
  u_long mode = blocking ? 0 : 1;
  return ioctlsocket(h, FIONBIO, &mode) == 0;
#else
  const int flags = ::fcntl(h, F_GETFL, 0);
  if (flags < 0) return false;
  return ::fcntl(h, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
#endif
}

bool ConnectInProgress(int error) {
#ifdef _WIN32
  return error == WSAEWOULDBLOCK;
#else
  return error == EINPROGRESS;
#endif
}

}  // namespace

CSocket::~CSocket() {
  Close();
}

bool CSocket::Startup() {
#ifdef _WIN32
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
#else
  return true;
#endif
}

void CSocket::Cleanup() {
#ifdef _WIN32
  WSACleanup();
#endif
}

int CSocket::LastError() {
#ifdef _WIN32
  return WSAGetLastError();
#else
  return errno;
#endif
}

int CSocket::TimedOutError() {
#ifdef _WIN32
  return WSAETIMEDOUT;
#else
  return ETIMEDOUT;
#endif
}

bool CSocket::Create() {
  // Releases any earlier handle and clears a stale interrupt, which would otherwise end the next
  // wait at once.
  Close();
  m_interrupted = false;
  const auto h = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#ifdef _WIN32
  if (h == INVALID_SOCKET) return false;
#else
  if (h < 0) return false;
#endif
  m_handle = static_cast<Handle>(h);
  return true;
}

int CSocket::Connect(const char* ipv4, std::uint16_t port, int timeoutMs) {
  const auto h = static_cast<NativeHandle>(m_handle.load());
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (ipv4 == nullptr || inet_pton(AF_INET, ipv4, &addr.sin_addr) != 1) {
#ifdef _WIN32
    return WSAEINVAL;
#else
    return EINVAL;
#endif
  }
  // Non-blocking mode makes `connect` return at once, so the wait below can be sliced and
  // interrupted.
  if (!SetBlocking(h, false)) return LastError();
  int error = 0;
  if (::connect(h, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    error = LastError();
    if (ConnectInProgress(error)) {
      const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
      int ready = 0;
      // Example: 250 ms polls for 100, 100 and then 50 ms. An interrupt that comes before any
      // slice is ready leaves `ready` at 0, which is reported as a time-out.
      while (!m_interrupted &&
             (ready = PollOne(h, true, std::min(kSliceMs, RemainingMs(deadline)))) == 0 &&
             RemainingMs(deadline) > 0) {
      }
      if (ready == 1) {
        // The outcome of the connect is read from SO_ERROR: 0 on success, otherwise the refusal or
        // other error.
        int soError = 0;
#ifdef _WIN32
        int len = sizeof soError;
        getsockopt(h, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
#else
        socklen_t len = sizeof soError;
        getsockopt(h, SOL_SOCKET, SO_ERROR, &soError, &len);
#endif
        error = soError;
      } else {
        error = ready < 0 ? LastError() : TimedOutError();
      }
    }
  }
  if (error == 0 && !SetBlocking(h, true)) error = LastError();
  return error;
}

CSocket::Wait CSocket::WaitReadable(int timeoutMs) {
  const auto h = static_cast<NativeHandle>(m_handle.load());
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (m_interrupted) return Wait::kInterrupted;
    const int ready = PollOne(h, false, std::min(kSliceMs, RemainingMs(deadline)));
    if (ready < 0) return Wait::kFailed;
    // `Interrupt` shuts the socket down, which makes it readable at end of stream; checking the
    // flag again keeps that wake-up from being taken as data.
    if (ready > 0) return m_interrupted ? Wait::kInterrupted : Wait::kReadable;
    // With a time-out of 0, the socket is polled once without waiting before this reports the
    // time-out.
    if (RemainingMs(deadline) == 0) return Wait::kTimedOut;
  }
}

bool CSocket::SetRecvTimeout(int timeoutMs) {
  const auto h = static_cast<NativeHandle>(m_handle.load());
#ifdef _WIN32
  const DWORD ms = static_cast<DWORD>(timeoutMs);
  return setsockopt(h, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms) == 0;
#else
  timeval tv{};
  // 2500 ms becomes 2 s and 500000 µs. A value of 0 sets no receive time-out, so the receive may
  // block until data, close or shutdown.
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = (timeoutMs % 1000) * 1000;
  return setsockopt(h, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
#endif
}

CSocket::Recv CSocket::Receive(char* buffer, std::size_t capacity, std::size_t& received) {
  received = 0;
  const auto h = static_cast<NativeHandle>(m_handle.load());
#ifdef _WIN32
  const int n = ::recv(h, buffer, static_cast<int>(std::min<std::size_t>(capacity, 1 << 30)), 0);
  if (n == SOCKET_ERROR) return WSAGetLastError() == WSAETIMEDOUT ? Recv::kTimedOut : Recv::kFailed;
#else
  ssize_t n;
  do {
    n = ::recv(h, buffer, capacity, 0);
  } while (n < 0 && errno == EINTR);
  // When a receive time-out set through SO_RCVTIMEO expires, it shows up here as EAGAIN or
  // EWOULDBLOCK.
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? Recv::kTimedOut : Recv::kFailed;
#endif
  if (n == 0) return Recv::kClosed;
  received = static_cast<std::size_t>(n);
  return Recv::kData;
}

bool CSocket::SendAll(const char* data, std::size_t length) {
  const auto h = static_cast<NativeHandle>(m_handle.load());
  std::size_t sent = 0;
  while (sent < length) {
#ifdef _WIN32
    const int n =
        ::send(h, data + sent, static_cast<int>(std::min<std::size_t>(length - sent, 1 << 30)), 0);
    if (n == SOCKET_ERROR || n == 0) return false;
#else
    // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE; the send fails with an
    // error instead.
    const ssize_t n = ::send(h, data + sent, length - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
#endif
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void CSocket::Interrupt() {
  // The flag is set before the shutdown, so a thread woken by the shutdown sees it.
  m_interrupted = true;
  const Handle h = m_handle.load();
  // The handle is shut down but not closed, so its number cannot be reused by another open while a
  // waiting thread still holds it.
  if (h == kInvalid) return;
#ifdef _WIN32
  ::shutdown(static_cast<NativeHandle>(h), SD_BOTH);
#else
  ::shutdown(static_cast<NativeHandle>(h), SHUT_RDWR);
#endif
}

void CSocket::Close() {
  // The exchange lets only one call close a given handle, even when `Close` runs twice.
  const Handle h = m_handle.exchange(kInvalid);
  if (h == kInvalid) return;
#ifdef _WIN32
  ::shutdown(static_cast<NativeHandle>(h), SD_BOTH);
  ::closesocket(static_cast<NativeHandle>(h));
#else
  ::shutdown(h, SHUT_RDWR);
  ::close(h);
#endif
}

}  // namespace vst::port
