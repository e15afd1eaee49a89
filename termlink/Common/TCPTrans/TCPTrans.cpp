/*
 * Keeps one client connection as two flags over a socket. `Connect_Serv` starts the socket
 * library, then creates and connects the socket. `Recv_Socket` and `Send_Socket` work only while
 * `m_connected` is set. Any receive failure clears that flag and shuts the socket down, so the
 * connection has to be made again.
 */
#include "TCPTrans.h"

#include <cstring>

#include "Common/Log/VstLog.h"

namespace vst {
namespace {

// Without a time-out of its own, a connect gives up where the system would.
constexpr int kDefaultConnectMs = 75 * 1000;
// The number logged for a receive time-out, the same on every platform.
constexpr int kWsaTimedOut = 10060;

}  // namespace

CTCPTrans::~CTCPTrans() {
  Close();
}

int CTCPTrans::Connect_Serv(const char* address, int port, int timeoutSeconds) {
  Close();
  if (!port::CSocket::Startup()) {
    port::CSocket::Cleanup();
    VST_LOG(2, "CTCPTrans::Connect_Serv", "WSASTARTUP FAIL !!!");
    return kErrStartup;
  }
  m_started = true;
  if (!m_socket.Create()) {
    VST_LOG(2, "CTCPTrans::Connect_Serv", "INVALID SOCKET (%d)!!!", port::CSocket::LastError());
    return kErrSocket;
  }
  // A null address counts as length 0 and is then refused by the socket's address parsing.
  const std::size_t length = address == nullptr ? 0 : std::strlen(address);
  if (length > kMaxAddress || port < 0 || port > 65535) {
    VST_LOG(2, "CTCPTrans::Connect_Serv", "ADDRESS REFUSED LEN[%d] PORT[%d]",
            static_cast<int>(length), port);
    return kErrConnect;
  }
  // Example: 30 s gives 30000 ms; 0 or less gives the default 75000 ms.
  const int timeoutMs = timeoutSeconds > 0 ? timeoutSeconds * 1000 : kDefaultConnectMs;
  const int error = m_socket.Connect(address, static_cast<std::uint16_t>(port), timeoutMs);
  if (error != 0) {
    VST_LOG(2, "CTCPTrans::Connect_Serv", "CONNECT FAIL !!!(%d)", error);
    return kErrConnect;
  }
  m_connected = true;
  return 0;
}

int CTCPTrans::FailReceive(int code, const char* format, int value) {
  m_connected = false;
  // A failed receive ends the connection: the flag stops later receives and sends, and the
  // shutdown wakes any other waiting thread.
  m_socket.Interrupt();
  LogPrintf(2, __FILE__, __LINE__, "CTCPTrans::Recv_Socket", format, value);
  return code;
}

int CTCPTrans::Recv_Socket(int timeoutSeconds, char* buffer) {
  if (!m_connected) {
    VST_LOG(2, "CTCPTrans::Recv_Socket", "RECV START (INVALID SOCKET)");
    return kErrNoSocket;
  }
  // With no positive time-out, the wait checks once and fails unless data is already there.
  const int timeoutMs = timeoutSeconds > 0 ? timeoutSeconds * 1000 : 0;
  switch (m_socket.WaitReadable(timeoutMs)) {
    case port::CSocket::Wait::kReadable:
      break;
    case port::CSocket::Wait::kTimedOut:
      return FailReceive(kErrRecvWait, "RECV SELECT FAIL !!! (%d)", 0);
    case port::CSocket::Wait::kFailed:
      return FailReceive(kErrRecvWait, "RECV SELECT FAIL !!! (%d)", -1);
    case port::CSocket::Wait::kInterrupted:
      m_connected = false;
      VST_LOG(2, "CTCPTrans::Recv_Socket", "RECV STOPPED (INVALID SOCKET)");
      return kErrNoSocket;
  }
  if (!m_socket.SetRecvTimeout(timeoutMs))
    return FailReceive(kErrRecvOption, "RECV SET OPTION FAIL !!! (%d)", -1);
  std::size_t received = 0;
  // `buffer` must hold `kRecvBuffer` bytes; the result is the number of bytes received.
  switch (m_socket.Receive(buffer, kRecvBuffer, received)) {
    case port::CSocket::Recv::kData:
      return static_cast<int>(received);
    case port::CSocket::Recv::kTimedOut:
      return FailReceive(kErrRecvTimedOut, "RECV TIME OUT !!! (%d)", kWsaTimedOut);
    case port::CSocket::Recv::kFailed:
      return FailReceive(kErrRecv, "RECV AND SO ERROR !!! (%d)", -1);
    case port::CSocket::Recv::kClosed:
      break;
  }
  return FailReceive(kErrPeerClosed, "RECV DATA LENGTH FAIL !!! (%d)", 8);
}

int CTCPTrans::Send_Socket(const char* data, int length) {
  // A length of 0 sends nothing and succeeds, returning 0.
  if (!m_connected || data == nullptr || length < 0 ||
      !m_socket.SendAll(data, static_cast<std::size_t>(length))) {
    VST_LOG(2, "CTCPTrans::Send_Socket", "SEND FAIL !!!");
    return kErrSend;
  }
  return length;
}

void CTCPTrans::Interrupt() {
  m_socket.Interrupt();
}

void CTCPTrans::Close() {
  // Clears the flag first, then closes the socket, then releases the library, which happens only
  // after a successful start.
  m_connected = false;
  m_socket.Close();
  if (m_started) port::CSocket::Cleanup();
  m_started = false;
}

}  // namespace vst
