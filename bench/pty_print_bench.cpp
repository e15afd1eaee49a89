// Prints a typical receipt with SerialPrinter::print at 57,600 baud to the stand-in printer
// (pty-printer), which reads at that line rate, and compares the time with a bare write of
// the same bytes through the same pseudo-terminal pair. Goal: ratio at most 1.05.
//
//   bench_pty_print [PTY_PRINTER]    (needs socat)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "device/serviceprint/format/EpsonPrintFormat.h"
#include "device/serviceprint/serial/SerialPrinter.h"
#include "device/serviceprint/serial/TermiosSerialPort.h"

// Handed to posix_spawnp so each child runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace pelmo::serviceprint;
using Clock = std::chrono::steady_clock;
constexpr int kBaud = 57600;

// Starts a program with its standard output discarded.
pid_t spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output (descriptor 1) opens on /dev/null; standard error stays attached.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawnp looks the program up on PATH. A failure prints the reason and exits.
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    std::perror(args[0].c_str());
    std::exit(1);
  }
  return pid;
}

// Polls every 2 ms for up to 2500 tries, about five seconds, until socat has created the link.
bool waitFor(const fs::path& path) {
  for (int i = 0; i < 2500 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return fs::exists(path);
}

std::string receipt() {
  const char* names[] = {"불고기 버거 세트", "새우 버거", "치즈 감자튀김", "콜라 (중)",
                         "아이스 아메리카노"};
  std::string markup =
      "<@START>\n<@FONT A><@ALIGN C>주문 영수증\n<@ALIGN L>매장: 강남점<@ALIGN R>POS "
      "01\n<@DOTLINE>\n";
  // Forty item lines cycle through the five names; for i = 2 the price is 3000 + 200 = 3200.
  for (int i = 0; i < 40; ++i) {
    markup += "<@ALIGN L 3>" + std::string(names[i % 5]) + "<@ALIGN R 1>1<@ALIGN R 2>₩" +
              std::to_string(3000 + i * 100) + "\n";
  }
  return markup + "<@DOTLINE>\n<@FONT B><@ALIGN L>합계<@ALIGN R>₩198,000\n<@GSV>\n<@END>";
}

// Starts the printer, runs the sender, and returns the seconds until the printer has all
// `count` bytes.
template <class Send>
double timed(const std::string& peer, const fs::path& dir, std::size_t count, Send send) {
  // The printer is told how many bytes to expect, and the timer stops when waitpid sees it exit.
  const pid_t printer = spawn({peer, (dir / "printer").string(), "--out", (dir / "record").string(),
                               "--rate", std::to_string(kBaud), "--expect", std::to_string(count)});
  // The start-up pause comes before the clock starts, so it is not counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the printer opens its end
  const auto start = Clock::now();
  send();
  ::waitpid(printer, nullptr, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // A record of the wrong size ends the run with exit code 1, so a time is only reported for a
  // complete print.
  if (fs::file_size(dir / "record") != count) {
    std::fprintf(stderr, "the printer got %zu of %zu bytes\n",
                 static_cast<std::size_t>(fs::file_size(dir / "record")), count);
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string peer = argc > 1 ? argv[1] : PTY_PRINTER_PATH;
  char pattern[] = "/tmp/pty-print-bench-XXXXXX";
  // mkdtemp fills in the XXXXXX of the writable pattern and creates the folder.
  const fs::path dir = ::mkdtemp(pattern);
  // socat joins two raw pseudo-terminals: the printer reads the "printer" link and the senders
  // write to the "port" link.
  const pid_t socat = spawn({"socat", "pty,raw,echo=0,link=" + (dir / "printer").string(),
                             "pty,raw,echo=0,link=" + (dir / "port").string()});
  if (!waitFor(dir / "printer") || !waitFor(dir / "port")) {
    std::fprintf(stderr, "socat made no pair\n");
    return 1;
  }
  const std::string port = (dir / "port").string();
  const std::string markup = receipt();
  // The markup is encoded once, so both runs deliver the same byte count.
  const auto bytes = EpsonPrintFormat().print(markup);

  const double bare = timed(peer, dir, bytes.size(), [&] {
    TermiosSerialPort raw(port);
    raw.lookUp();
    raw.open();
    raw.configure({kBaud});
    for (std::size_t at = 0; at < bytes.size();) {
      // A write may send only part of the bytes, so the offset advances by what was written until
      // everything is out.
      at += raw.write(bytes.data() + at, bytes.size() - at, std::chrono::seconds(5));
    }
  });
  const double printed = timed(peer, dir, bytes.size(), [&] {
    // The coroutine runs on the Engine's executor; get() blocks until it finishes and rethrows any
    // exception it raised.
    auto job = asio::co_spawn(pelmo::Engine::instance().executor(),
                              SerialPrinter::print(markup, port, kBaud), asio::use_future);
    job.get();
  });

  const double lineRate = static_cast<double>(bytes.size()) / bare;  // bytes per second
  std::printf(
      "bytes %zu\nbare write %.3f s (%.0f bytes/s, nominal %d)\nSerialPrinter::print %.3f s\n",
      bytes.size(), bare, lineRate, kBaud / 10, printed);
  std::printf("ratio %.3f (goal <= 1.05)\n",
              printed / (static_cast<double>(bytes.size()) / lineRate));
  // The Engine shuts down before socat is stopped and the folder is removed.
  pelmo::Engine::instance().shutdown();
  ::kill(socat, SIGTERM);
  ::waitpid(socat, nullptr, 0);
  fs::remove_all(dir);
  return 0;
}
