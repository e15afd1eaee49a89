#include "TermSim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <stdexcept>

#include "Common/Port/PortTypes.h"
#include "Common/TelegramMake/TelegramFrame.h"
#include "Common/TelegramMake/TelegramMake.h"

namespace termsim {
namespace {

using vst::CStringMap;

// Loops because send may accept only part of the bytes, and retries after EINTR; MSG_NOSIGNAL
// makes a write to a closed peer fail with an error rather than raise SIGPIPE.
bool SendBytes(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads what arrives within `ms`; false when the peer closed or failed.
bool ReadFor(int fd, int ms, std::string& into, std::size_t enough) {
  // Reads until `into` holds `enough` bytes or the deadline passes; a timeout returns true, while
  // a peer that closed or failed returns false.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (into.size() < enough) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return true;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    // A poll error other than EINTR returns false, and a poll that timed out (r == 0) returns
    // true.
    if (r <= 0) return r == 0;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    into.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// Takes what has already arrived, without waiting.
void Drain(int fd, std::string& into) {
  // A zero poll timeout together with MSG_DONTWAIT means nothing here ever blocks.
  pollfd p{fd, POLLIN, 0};
  char buf[4096];
  while (::poll(&p, 1, 0) > 0) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) return;
    into.append(buf, static_cast<std::size_t>(n));
  }
}

// Control bytes are sent three at a time unless a count is given, as in the "ack1" step.
std::string Repeat(char c, int n = 3) {
  return std::string(static_cast<std::size_t>(n), c);
}

// A cut position in the reply: N from its start, -N from its end.
std::size_t Position(const std::string& arg, std::size_t size) {
  // With a reply of 20 bytes, "5" gives 5, "-5" gives 15, "30" is clamped to 20, and "-30" gives
  // 0.
  const bool fromEnd = !arg.empty() && arg[0] == '-';
  const std::size_t n = std::strtoul(arg.c_str() + (fromEnd ? 1 : 0), nullptr, 10);
  return std::min(size, fromEnd ? size - std::min(size, n) : n);
}

// The bytes of one part of a joined step ("reply+dle"), empty for an unknown part.
std::string PartBytes(const std::string& part, const std::string& request,
                      const std::string& reply) {
  // A part is NAME or NAME:ARG; "reply:CODE" builds the reply again with that code, and an unknown
  // name adds no bytes to the joined step.
  const auto colon = part.find(':');
  const std::string name = part.substr(0, colon);
  const std::string arg = colon == std::string::npos ? "" : part.substr(colon + 1);
  if (name == "ack") return Repeat(vst::kAck);
  if (name == "dle") return Repeat(vst::kDle);
  if (name == "eot") return Repeat(vst::kEot);
  if (name == "reply") return arg.empty() ? reply : ReplyFor(request, arg);
  if (name == "cut") return reply.substr(0, Position(arg, reply.size()));
  if (name == "from") return reply.substr(Position(arg, reply.size()));
  if (name == "evt") return StatusEvent(arg);
  return {};
}

}  // namespace

// The code is framed between STX and ETX after the letters "EVT", with no check byte.
std::string StatusEvent(const std::string& code) {
  return std::string(1, vst::kStx) + "EVT" + code + std::string(1, vst::kEtx);
}

std::string ReplyFor(const std::string& request, const std::string& codeOverride) {
  return ReplyFor(request, codeOverride, {});
}

// The request is parsed with code keys; if parsing fails, req stays empty, so the service is ""
// and the reply is the refusing "0102" form.
std::string ReplyFor(const std::string& request, const std::string& codeOverride,
                     const std::map<std::string, std::string>& fields) {
  vst::CTelegramMake make;
  vst::TelegramItems items;
  CStringMap req;
  if (make.MessageRcvParser(request.data(), request.size(), items) >= 0)
    make.MessageMapRcvMake(vst::kKeyTypeCode, items, req);
  const std::string service = req.count("0062") ? req["0062"] : "";
  // Service "2101" gets reply code "2102" and the CANCELLED text; "0101" is APPROVED; any other
  // service gets response code "99" and REFUSED.
  std::string code = service == "2101" ? "2102" : "0102";
  const bool known = service == "0101" || service == "2101";

  // A missing amount reads as 0, and the tax is a whole eleventh of it: 1100 gives 100, and 1000
  // gives 90.
  const long amount = std::atol(req["0064"].c_str());
  char tax[32];
  std::snprintf(tax, sizeof tax, "%ld", amount / 11);
  char date[16] = "", time[16] = "";
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(date, sizeof date, "%Y%m%d", &tm);
  std::strftime(time, sizeof time, "%H%M%S", &tm);

  CStringMap reply = {
      {"0021", "01"},
      {"0091", "949012******1234"},
      {"0064", req["0064"]},
      {"0063", tax},
      {"0051", "0"},
      {"0094", req.count("0094") ? req["0094"] : "00"},
      {"0065", known ? "30012345" : ""},
      {"0036", date},
      {"0035", time},
      {"0019", "000000012345"},
      {"0015", "1234567890"},
      {"0029", "SIM0001"},
      {"0039", "0100SIM CARD"},
      {"0033", "0100SIM ACQ"},
      {"0073", known ? "00" : "99"},
      {"0101", service == "2101" ? "CANCELLED"
               : known           ? "APPROVED"
                                 : "REFUSED"},
  };
  // Fields set by a script replace the defaults above.
  for (const auto& [field, value] : fields) reply[field] = value;
  if (!codeOverride.empty()) code = codeOverride;
  vst::TelegramItems out;
  // A code without a layout is framed like the smallest layout with that code.
  const bool layout = make.MessageMapInit(code, out) >= 0;
  if (!layout) make.MessageMapInit("9001", out);
  make.MessageMapSetData(vst::kKeyTypeCode, reply, out);
  char frame[vst::CTelegramMake::kMaxRequestFrame];
  const int n = make.MessageMake(out, frame, sizeof frame);
  // A failed MessageMake (n <= 0) yields an empty reply.
  std::string bytes(frame, static_cast<std::size_t>(n > 0 ? n : 0));
  if (!layout && bytes.size() > 9) {
    bytes.replace(5, 4, code.substr(0, 4));
    // After the code is overwritten, the last byte is recomputed as the XOR of every byte from
    // index 1 up to but not including the last, with 0x20 set.
    unsigned char check = 0;
    for (std::size_t i = 1; i + 1 < bytes.size(); ++i)
      check ^= static_cast<unsigned char>(bytes[i]);
    bytes.back() = static_cast<char>(check | 0x20);
  }
  return bytes;
}

TermSim::TermSim(std::uint16_t port) {
  m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
  if (m_listen < 0) throw std::runtime_error("socket failed");
  const int yes = 1;
  ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(m_listen, 4) != 0) {
    ::close(m_listen);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  // getsockname reads back the port actually bound, which the system chooses when the port passed
  // in is 0.
  socklen_t len = sizeof addr;
  ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
  m_port = ntohs(addr.sin_port);
  // The thread starts last, after m_listen and m_port are set, because Serve reads m_listen at
  // once.
  m_thread = std::thread([this] { Serve(); });
}

TermSim::~TermSim() {
  Stop();
}

// Safe to call twice: the second call finds the thread already joined and m_listen at -1.
void TermSim::Stop() {
  {
    std::lock_guard lock(m_mutex);
    // Setting the flag under m_mutex means a "gate" waiter cannot check its condition between this
    // store and the notify and then miss the wake-up.
    m_stopped = true;
  }
  m_gateChanged.notify_all();
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) ::close(m_listen);
  m_listen = -1;
}

void TermSim::OpenGate() {
  {
    std::lock_guard lock(m_mutex);
    ++m_gatesOpen;
  }
  m_gateChanged.notify_all();
}

void TermSim::QueueScript(const std::string& script) {
  std::lock_guard lock(m_mutex);
  m_scripts.push_back(script);
}

void TermSim::SetDefaultScript(const std::string& script) {
  std::lock_guard lock(m_mutex);
  m_default = script;
}

std::vector<Session> TermSim::Sessions() const {
  std::lock_guard lock(m_mutex);
  return m_sessions;
}

std::string TermSim::NextScript() {
  std::lock_guard lock(m_mutex);
  if (m_scripts.empty()) return m_default;
  std::string s = m_scripts.front();
  m_scripts.pop_front();
  return s;
}

void TermSim::Serve() {
  while (!m_stopped) {
    pollfd p{m_listen, POLLIN, 0};
    // The 50 ms poll makes the loop check m_stopped even when no connection arrives.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0) continue;
    ++m_connections;
    // Sessions run one after another on this thread, so a second connection waits in the listen
    // queue until the first one ends.
    RunSession(fd);
    ::close(fd);
    const int stopAfter = m_stopAfter;
    // With m_stopAfter set, the loop ends once that many connections have been served.
    if (stopAfter > 0 && m_connections >= stopAfter) m_stopped = true;
  }
}

void TermSim::RunSession(int fd) {
  Session session;
  // The request: until a whole frame is here, at most 5 s.
  std::string in;
  // Each read asks for one byte more than is already held, in 50 ms slices, until CheckReplyFrame
  // no longer reports the frame as incomplete, the peer closes, 5 s pass or the simulator stops.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline && !m_stopped) {
    if (!ReadFor(fd, 50, in, in.size() + 1)) break;
    if (!in.empty() &&
        vst::CheckReplyFrame(in.data(), in.size()).check != vst::FrameCheck::kIncomplete)
      break;
  }
  session.request = in;
  std::map<std::string, std::string> fields;
  // The reply is built from whatever arrived, even a request that is cut short or empty.
  std::string reply = ReplyFor(in);

  // Steps are separated by whitespace; each is NAME or NAME:ARG.
  std::istringstream steps(NextScript());
  std::string step;
  bool open = true;
  while (open && steps >> step && !m_stopped) {
    const auto colon = step.find(':');
    const std::string name = step.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
    // A step joined with '+' goes out as one send; "ack+reply" is a named step of its own and is
    // not split.
    if (step.find('+') != std::string::npos && name != "ack+reply") {
      std::string bytes;
      std::istringstream parts(step);
      for (std::string part; std::getline(parts, part, '+');)
        bytes += PartBytes(part, in, reply);
      open = SendBytes(fd, bytes);
    } else if (name == "ack")
      open = SendBytes(fd, Repeat(vst::kAck));
    else if (name == "ack1")
      open = SendBytes(fd, Repeat(vst::kAck, 1));
    else if (name == "nak")
      open = SendBytes(fd, Repeat(vst::kNak));
    else if (name == "ff")
      open = SendBytes(fd, Repeat(vst::kFf));
    else if (name == "ffdle")
      open = SendBytes(fd, Repeat(vst::kFf) + vst::kDle);
    else if (name == "dle")
      open = SendBytes(fd, Repeat(vst::kDle));
    else if (name == "eot")
      open = SendBytes(fd, Repeat(vst::kEot));
    else if (name == "reply")
      open = SendBytes(fd, arg.empty() ? reply : ReplyFor(in, arg, fields));
    else if (name == "set") {
      // "set:CODE=VALUE" only records the field and rebuilds the default reply, so later "reply"
      // steps carry it.
      const auto equals = arg.find('=');
      if (equals == std::string::npos) {
        std::fprintf(stderr, "termsim: step \"%s\" needs CODE=VALUE\n", step.c_str());
      } else {
        fields[arg.substr(0, equals)] = arg.substr(equals + 1);
        reply = ReplyFor(in, {}, fields);
      }
    } else if (name == "ack+reply")
      open = SendBytes(fd, Repeat(vst::kAck) + reply);
    else if (name == "ackdle")
      open = SendBytes(fd, Repeat(vst::kAck) + vst::kDle);
    else if (name == "cut")
      open = SendBytes(fd, reply.substr(0, Position(arg, reply.size())));
    else if (name == "from")
      open = SendBytes(fd, reply.substr(Position(arg, reply.size())));
    else if (name == "long") {
      // STX and "40000102" padded with 'A' to n bytes; an n below 9 leaves just those 9 bytes.
      const std::size_t n = std::strtoul(arg.c_str(), nullptr, 10);
      std::string bytes = std::string(1, vst::kStx) + "40000102";
      bytes.resize(std::max<std::size_t>(n, bytes.size()), 'A');
      open = SendBytes(fd, bytes);
    } else if (name == "half1")
      open = SendBytes(fd, reply.substr(0, reply.size() / 2));
    else if (name == "half2")
      open = SendBytes(fd, reply.substr(reply.size() / 2));
    else if (name == "evt")
      open = SendBytes(fd, StatusEvent(arg));
    else if (name == "wrong")
      open = SendBytes(fd, "XYZ");
    else if (name == "read") {
      const std::size_t before = session.received.size();
      // Waits up to 5 s for three more bytes, such as one control sequence from the library.
      open = ReadFor(fd, 5000, session.received, before + 3);
    } else if (name == "pause") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg.c_str())));
    } else if (name == "gate") {
      std::unique_lock lock(m_mutex);
      // Blocks until OpenGate has been called or the simulator stops, and uses up one opening, so
      // two gates need two calls.
      m_gateChanged.wait(lock, [this] { return m_gatesOpen > 0 || m_stopped; });
      if (m_gatesOpen > 0) --m_gatesOpen;
    } else if (name == "close") {
      open = false;
    } else if (name == "hold") {
      // Until the library closes (or the simulator stops), keep recording.
      while (!m_stopped && ReadFor(fd, 100, session.received, SIZE_MAX)) {
      }
      open = false;
    } else {
      std::fprintf(stderr, "termsim: unknown step \"%s\"\n", step.c_str());
    }
  }
  // Stopped before the script's last read: the library may have ended the exchange
  // sooner than the script expected, and what it sent still counts.
  if (m_stopped) Drain(fd, session.received);
  // The session is recorded after the socket is done with; Serve closes it once RunSession
  // returns.
  std::lock_guard lock(m_mutex);
  m_sessions.push_back(std::move(session));
}

}  // namespace termsim
