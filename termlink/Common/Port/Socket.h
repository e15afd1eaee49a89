// A blocking IPv4 TCP client socket with bounded waits: BSD sockets, or Windows
// Sockets 2 under _WIN32.
//
// `CSocket` owns one socket handle. Waits are cut into short slices so that
// `Interrupt`, called from any other thread, ends a wait within one slice on every
// platform; the owner still closes the handle, and only once no thread uses it.
// Errors come back as the system's error number (`LastError`); nothing throws.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vst::port {

class CSocket {
 public:
  enum class Wait { kReadable, kTimedOut, kFailed, kInterrupted };
  enum class Recv { kData, kClosed, kTimedOut, kFailed };

  CSocket() = default;
  ~CSocket();
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;

  // Starts and releases the platform's socket library (Windows Sockets 2.2);
  // elsewhere nothing needs starting. Each successful start needs one release.
  static bool Startup();
  static void Cleanup();
  // The system's error number of the calling thread's last socket call.
  static int LastError();
  // The error number a timed-out receive reports on this platform.
  static int TimedOutError();

  bool Create();
  bool IsOpen() const { return m_handle != kInvalid; }
  // Connects to a dotted IPv4 address, waiting at most `timeoutMs`; 0 or the error
  // number (an unparsable address gives the platform's "invalid argument").
  int Connect(const char* ipv4, std::uint16_t port, int timeoutMs);
  Wait WaitReadable(int timeoutMs);
  bool SetRecvTimeout(int timeoutMs);
  // One receive of at most `capacity` bytes; `received` holds their number.
  Recv Receive(char* buffer, std::size_t capacity, std::size_t& received);
  // Sends every byte, continuing partial sends; false on the first failure.
  bool SendAll(const char* data, std::size_t length);
  // Ends waits and receives of other threads and shuts both directions down.
  void Interrupt();
  void Close();

 private:
#ifdef _WIN32
  using Handle = std::uintptr_t;
  static constexpr Handle kInvalid = ~static_cast<Handle>(0);
#else
  using Handle = int;
  static constexpr Handle kInvalid = -1;
#endif
  static constexpr int kSliceMs = 100;

  std::atomic<Handle> m_handle{kInvalid};
  std::atomic<bool> m_interrupted{false};
};

}  // namespace vst::port
