// A stand-in for the card-terminal program: a TCP server on 127.0.0.1 that speaks
// the terminal telegram protocol, for tests and for running the kiosk without a
// terminal. Not part of the link library.
//
// Each connection is served in turn on the simulator's own thread: the request
// frame is read, then the connection's script runs. A script is a list of steps
// separated by blanks:
//   ack nak ff dle eot    three of that control byte in one send
//   ack1                  a single ACK byte
//   ffdle                 FF FF FF DLE in one send
//   ackdle                ACK ACK ACK DLE in one send
//   cut:N from:N          the first N bytes / the bytes from N on of the reply telegram
//                         (-N counts from its end)
//   A+B+...               the bytes of the steps ack, dle, eot, reply, reply:CODE, cut:N,
//                         from:N and evt:CC in one send (e.g. reply+dle, from:-2+dle)
//   long:N                N bytes of a frame whose length field says 4000
//   reply                 the reply telegram to the request (0101 -> 0102 approved,
//                         2101 -> 2102 cancelled; anything else -> 0102 refused "99")
//   ack+reply             ACK ACK ACK and the reply telegram in one send
//   half1 half2           the first / the rest of the reply telegram, sent apart
//   reply:CODE            a reply telegram under the service code CODE
//   set:CODE=VALUE        later reply telegrams carry VALUE in field CODE (for example
//                         set:0073=05 a refusal, set:0091=9490121234567890 a card number)
//   evt:CC                a status event frame with the code CC
//   wrong                 bytes that are neither a frame nor a control message
//   read                  wait (at most 5 s) for bytes from the library and record them
//   pause:MS              wait MS milliseconds
//   gate                  wait until the test opens a gate (OpenGate), so that the bytes
//                         before it reach the library in a read of their own
//   close                 close the connection now
//   hold                  keep the connection open until the library closes it
// The default script answers like a terminal: "ack reply read dle hold".
// Thread-safe: scripts may be set and records read while the server runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace termsim {

inline constexpr const char* kDefaultScript = "ack reply read dle hold";

// What one connection carried.
struct Session {
  std::string request;   // the request frame as read
  std::string received;  // everything the library sent after the request
};

class TermSim {
 public:
  // Listens on 127.0.0.1 at `port` (0: a free port); throws std::runtime_error when
  // the port cannot be bound.
  explicit TermSim(std::uint16_t port = 0);
  ~TermSim();
  TermSim(const TermSim&) = delete;
  TermSim& operator=(const TermSim&) = delete;

  std::uint16_t Port() const { return m_port; }
  // Scripts for the next connections, in order; once they are used up, the default.
  void QueueScript(const std::string& script);
  void SetDefaultScript(const std::string& script);
  // Sessions finished so far.
  std::vector<Session> Sessions() const;
  int Connections() const { return m_connections; }
  // Ends the server after `count` connections (0: never).
  void StopAfter(int count) { m_stopAfter = count; }
  bool Running() const { return !m_stopped; }
  void Stop();
  // Lets a session waiting at a "gate" step (or the next one to reach it) go on.
  void OpenGate();

 private:
  void Serve();
  void RunSession(int fd);
  std::string NextScript();

  int m_listen = -1;
  std::uint16_t m_port = 0;
  std::thread m_thread;
  std::atomic<bool> m_stopped{false};
  std::atomic<int> m_connections{0};
  std::atomic<int> m_stopAfter{0};
  mutable std::mutex m_mutex;
  std::deque<std::string> m_scripts;
  std::string m_default = kDefaultScript;
  std::vector<Session> m_sessions;
  std::condition_variable m_gateChanged;
  int m_gatesOpen = 0;  // opened and not yet passed; guarded by m_mutex
};

// The reply telegram the simulator gives to a request frame.
std::string ReplyFor(const std::string& request, const std::string& codeOverride = {});
// The same with reply fields replaced or added (field code to value).
std::string ReplyFor(const std::string& request, const std::string& codeOverride,
                     const std::map<std::string, std::string>& fields);
// A status event frame.
std::string StatusEvent(const std::string& code);

}  // namespace termsim
