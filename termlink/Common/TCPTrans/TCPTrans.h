// One TCP client connection to the terminal program.
//
// `CTCPTrans` owns its socket. The controller creates one per connection and keeps
// it in a shared pointer, so the receive thread's reference stays valid while the
// caller's thread disconnects. A failed receive shuts the connection down and marks
// it closed at once (later receives give -619, sends -610); the handle itself is
// released by `Close` or the destructor, once no thread receives on it.
// `Receive`/`Send` may run on two threads at once; `Interrupt` may be called from any
// thread and ends a waiting receive within a fraction of a second.
#pragma once

#include <atomic>
#include <cstddef>

#include "Common/Port/Socket.h"

namespace vst {

inline constexpr int kErrNotOpen = -600;
inline constexpr int kErrConnect = -603;
inline constexpr int kErrStartup = -607;
inline constexpr int kErrSocket = -608;
inline constexpr int kErrRecvOption = -609;
inline constexpr int kErrSend = -610;
inline constexpr int kErrRecvTimedOut = -611;
inline constexpr int kErrRecvWait = -612;
inline constexpr int kErrRecv = -613;
inline constexpr int kErrPeerClosed = -615;
inline constexpr int kErrEmptyAddress = -617;
inline constexpr int kErrNoSocket = -619;

class CTCPTrans {
 public:
  static constexpr std::size_t kRecvBuffer = 4096;
  static constexpr std::size_t kMaxAddress = 15;

  CTCPTrans() = default;
  ~CTCPTrans();
  CTCPTrans(const CTCPTrans&) = delete;
  CTCPTrans& operator=(const CTCPTrans&) = delete;

  // 0 when connected, else -603, -607 or -608. The connect waits at most the
  // time-out (the system's own limit when it is 0 or less).
  int Connect_Serv(const char* address, int port, int timeoutSeconds);
  // The number of bytes (1 to 4096) received into `buffer`, or -609, -611, -612,
  // -613, -615, -619.
  int Recv_Socket(int timeoutSeconds, char* buffer);
  // Every byte sent: `length`; else -610.
  int Send_Socket(const char* data, int length);
  void Interrupt();
  void Close();

 private:
  int FailReceive(int code, const char* format, int value);

  port::CSocket m_socket;
  std::atomic<bool> m_connected{false};
  bool m_started = false;
};

}  // namespace vst
