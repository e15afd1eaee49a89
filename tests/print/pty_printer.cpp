// A stand-in serial printer on the far end of a pseudo-terminal pair: it records every byte
// that arrives and can behave like a slow, stuck or unplugged printer.
//
//   pty-printer PATH --out FILE [--text FILE] [--rate BAUD] [--expect N] [--stop-after N]
//               [--hangup-after N]
//
// It opens PATH, prints "ready" on standard output, then reads and appends what arrives to
// FILE (flushed after every read). --rate paces the reads at BAUD line speed (10 bits a
// byte); --expect exits once N bytes arrived; --stop-after stops reading after N bytes and
// keeps the port open until killed; --hangup-after closes the port and exits after N
// bytes. It also exits when the other end goes away. Exit status 0, or 2 for bad use.
// --text also writes what a person would read on the paper: the ESC/POS commands taken out,
// CP949 text as UTF-8, each cut as a separator line (appended as lines complete).
#include <fcntl.h>
#include <iconv.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

int usage(const char* problem) {
  std::fprintf(stderr,
               "pty-printer: %s\nusage: pty-printer PATH --out FILE [--text FILE] [--rate BAUD] "
               "[--expect N] [--stop-after N] [--hangup-after N]\n",
               problem);
  return 2;
}

// The printer's side of the ESC/POS the engine sends (EpsonPrintFormat): ESC @, ESC t n,
// ESC ! n, ESC d n, ESC p m t1 t2, GS V m. Bytes arrive in arbitrary pieces, so a command cut
// between two reads is finished by the next one.
class PaperText {
 public:
  explicit PaperText(FILE* out) : _out(out), _cp949(iconv_open("UTF-8", "CP949")) {}
  ~PaperText() {
    flushLine();
    if (_cp949 != reinterpret_cast<iconv_t>(-1)) iconv_close(_cp949);
  }
  PaperText(const PaperText&) = delete;
  PaperText& operator=(const PaperText&) = delete;

  void feed(const char* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) take(static_cast<unsigned char>(bytes[at]));
    std::fflush(_out);
  }

 private:
  void take(unsigned char byte) {
    if (_skip > 0) {
      --_skip;
      return;
    }
    if (_command != 0) {
      const unsigned char command = _command;
      _command = 0;
      if (command == 27) {  // ESC x: the parameters each command takes
        if (byte == 'p') _skip = 3;
        else if (byte == 'd' || byte == 't' || byte == '!') _skip = 1;
      } else if (byte == 'V') {  // GS V m: cut
        _skip = 1;
        flushLine();
        std::fputs("---------------- cut ----------------\n", _out);
      } else {
        _skip = 1;  // a GS command we never send: its one parameter
      }
      return;
    }
    if (byte == 27 || byte == 29) {
      _command = byte;
    } else if (byte == '\n') {
      flushLine();
      std::fputc('\n', _out);
    } else if (byte != '\r') {
      _line.push_back(static_cast<char>(byte));
    }
  }

  void flushLine() {
    if (_line.empty()) return;
    std::string utf8(_line.size() * 2 + 4, '\0');
    char* in = _line.data();
    std::size_t inLeft = _line.size();
    char* out = utf8.data();
    std::size_t outLeft = utf8.size();
    if (_cp949 == reinterpret_cast<iconv_t>(-1)) {
      std::fwrite(_line.data(), 1, _line.size(), _out);
    } else {
      iconv(_cp949, nullptr, nullptr, nullptr, nullptr);
      while (inLeft > 0 && iconv(_cp949, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        if (outLeft < 3) break;
        *out++ = '?';  // a byte CP949 does not know: shown, not dropped silently
        --outLeft;
        ++in;
        --inLeft;
      }
      std::fwrite(utf8.data(), 1, utf8.size() - outLeft, _out);
    }
    _line.clear();
  }

  FILE* _out;
  iconv_t _cp949;
  std::string _line;
  unsigned char _command = 0;
  int _skip = 0;
};

std::optional<long long> number(const char* text) {
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || value < 0) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage("no PATH");
  const std::string path = argv[1];
  std::string out, text;
  std::optional<long long> rate, expect, stopAfter, hangupAfter;
  for (int at = 2; at < argc; at += 2) {
    const std::string option = argv[at];
    if (at + 1 >= argc) return usage("option without value");
    if (option == "--out") {
      out = argv[at + 1];
      continue;
    }
    if (option == "--text") {
      text = argv[at + 1];
      continue;
    }
    auto value = number(argv[at + 1]);
    if (!value) return usage("not a number");
    if (option == "--rate" && *value > 0) {
      rate = value;
    } else if (option == "--expect") {
      expect = value;
    } else if (option == "--stop-after") {
      stopAfter = value;
    } else if (option == "--hangup-after") {
      hangupAfter = value;
    } else {
      return usage("unknown option");
    }
  }
  if (out.empty()) return usage("--out FILE is required");

  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) {
    std::fprintf(stderr, "pty-printer: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  termios raw{};
  if (::tcgetattr(fd, &raw) == 0) {
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
  }
  FILE* record = std::fopen(out.c_str(), "wb");
  if (record == nullptr) return usage("cannot write --out FILE");
  FILE* paperFile = nullptr;
  if (!text.empty() && (paperFile = std::fopen(text.c_str(), "ab")) == nullptr)
    return usage("cannot write --text FILE");
  std::optional<PaperText> paper;
  if (paperFile != nullptr) paper.emplace(paperFile);
  std::printf("ready\n");
  std::fflush(stdout);

  // The first limit reached decides what happens next.
  long long limit = -1;
  for (auto value : {expect, stopAfter, hangupAfter}) {
    if (value && (limit < 0 || *value < limit)) limit = *value;
  }
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();  // of the line: set again when the first byte arrives
  bool started = false;
  long long received = 0;
  char buffer[4096];
  while (limit < 0 || received < limit) {
    long long room = sizeof buffer;
    if (limit >= 0) room = std::min(room, limit - received);
    if (rate && !started) room = std::min(room, 1LL);
    if (rate && started) {
      // Bytes the line could have carried so far, at 10 bits a byte.
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      const long long allowed =
          static_cast<long long>(seconds * static_cast<double>(*rate) / 10.0) - received;
      if (allowed <= 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        continue;
      }
      room = std::min(room, allowed);
    }
    const ssize_t got = ::read(fd, buffer, static_cast<std::size_t>(room));
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      break;  // the other end is gone
    }
    if (rate && !started) {
      started = true;
      start = Clock::now() - std::chrono::microseconds(10'000'000 / *rate);  // that byte's time
    }
    std::fwrite(buffer, 1, static_cast<std::size_t>(got), record);
    std::fflush(record);
    if (paper) paper->feed(buffer, static_cast<std::size_t>(got));
    received += got;
  }
  std::fclose(record);
  paper.reset();
  if (paperFile != nullptr) std::fclose(paperFile);
  if (stopAfter && received >= *stopAfter && (!expect || *stopAfter < *expect) &&
      (!hangupAfter || *stopAfter < *hangupAfter)) {
    while (true) ::pause();  // a stuck printer: the port stays open, nothing is read
  }
  ::close(fd);
  return 0;
}
