// Serial printing end to end: SerialPrinter and the console's print modes write to the
// stand-in printer (pty-printer) at the far end of the fixture's pseudo-terminal pair.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "Util/Log.h"
#include "device/serviceprint/format/Cp949.h"
#include "device/serviceprint/format/EpsonPrintFormat.h"
#include "device/serviceprint/serial/SerialPrinter.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"

extern char** environ;

namespace pelmo::serviceprint {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Polls until the condition holds or the limit passes; whether it held.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

const fs::path kPairDir = PTY_PAIR_DIR;

// The stand-in printer on a fresh pair: started, ready, and the computer's end made.
class Printer {
 public:
  explicit Printer(std::vector<std::string> options = {}) {
    // Each pair serves one job; a used pair is marked in the pair's folder, so a later
    // test (also in another process) waits for the next one.
    const auto fresh = [&] {
      pair_ = readFile(kPairDir / "socat.pid");
      return !pair_.empty() && !fs::exists(kPairDir / ("used." + pair_)) &&
             fs::exists(kPairDir / "printer");
    };
    EXPECT_TRUE(eventually(fresh)) << "no fresh pseudo-terminal pair in " << kPairDir;
    std::ofstream(kPairDir / ("used." + pair_)) << "";

    char pattern[] = "/tmp/pty-printer-XXXXXX";
    ::close(::mkstemp(pattern));
    record_ = pattern;
    std::vector<std::string> args{PTY_PRINTER_PATH, (kPairDir / "printer").string(), "--out",
                                  record_};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char ready[6] = {};
    EXPECT_EQ(::read(out[0], ready, 5), 5);
    ::close(out[0]);
    EXPECT_STREQ(ready, "ready");
    EXPECT_TRUE(eventually([&] { return fs::exists(port()); })) << "no computer end";
  }
  ~Printer() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    unplug();  // the next job gets a new pair whatever this one left behind
    fs::remove(record_);
  }

  // Ends the pair, as when the printer's cable is pulled.
  void unplug() {
    if (!pair_.empty()) ::kill(static_cast<pid_t>(std::stol(pair_)), SIGTERM);
  }

  std::string port() const { return (kPairDir / "port").string(); }

  // What arrived, once the printer has ended by itself.
  Bytes received() {
    EXPECT_TRUE(eventually([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }))
        << "the printer did not finish";
    exited_ = true;
    return bytesOf(readFile(record_));
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string pair_;
  std::string record_;
};

// Console lines of one test, in order.
class LogLines {
 public:
  LogLines() {
    previous_ = Log::setSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogLines() { Log::setSink(previous_); }
  std::vector<std::string> starting(std::string_view prefix) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& line : lines_) {
      if (line.starts_with(prefix)) out.push_back(line);
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  Log::Sink previous_;
};

std::future<void> startPrint(const std::string& markup, const std::string& port,
                             std::optional<int> baud) {
  return asio::co_spawn(Engine::instance().executor(), SerialPrinter::print(markup, port, baud),
                        asio::use_future);
}

// The failure of a finished print job, as code and message.
std::string failureOf(std::future<void> job) {
  try {
    job.get();
    return "no failure";
  } catch (const ApiException& error) {
    return std::to_string(error.resCode()) + " " + error.what();
  }
}

// Descriptors of this process that are open on the device behind a path.
int openDescriptorsOn(const std::string& path) {
  std::error_code error;
  const fs::path device = fs::canonical(path, error);
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    if (!error && fs::read_symlink(entry.path(), error) == device) ++count;
  }
  return count;
}

std::string receipt(int rows) {
  std::string markup = "<@START>\n<@FONT A><@ALIGN C>영수증\n<@DOTLINE>\n";
  for (int i = 0; i < rows; ++i) {
    markup += "<@ALIGN L 2>불고기 버거 세트 " + std::to_string(i) + "<@ALIGN R 1>₩12,500\n";
  }
  return markup + "<@ALIGN L>합계<@ALIGN R>₩500,000\n<@GSV>\n<@END>";
}

class SerialPrinting : public ::testing::Test {
 protected:
  ~SerialPrinting() override { SerialPrinter::setTimeout(SerialPrinter::kDefaultTimeout); }
};

TEST_F(SerialPrinting, DeliversExactlyTheRenderedBytes) {
  struct Case {
    const char* what;
    std::string markup;
    std::vector<std::string> printerOptions;
  } cases[] = {
      {"drawer kick alone", "<@OPENDRAWER>", {}},
      {"a receipt", receipt(40), {}},
      {"a long receipt, taken in pieces", receipt(2000), {}},
      {"a receipt to a printer reading at line speed", receipt(40), {"--rate", "1000000"}},
  };
  for (const Case& c : cases) {
    const Bytes expected = EpsonPrintFormat().print(c.markup);
    std::vector<std::string> options{"--expect", std::to_string(expected.size())};
    options.insert(options.end(), c.printerOptions.begin(), c.printerOptions.end());
    Printer printer(options);
    LogLines log;
    EXPECT_EQ(failureOf(startPrint(c.markup, printer.port(), 57600)), "no failure") << c.what;
    EXPECT_EQ(printer.received(), expected) << c.what;

    // One line per piece the port took, with the running total out of the whole.
    const std::string total = std::to_string(expected.size());
    const auto pieces = log.starting("D:[SerialPrinter]Written printer data: ");
    ASSERT_FALSE(pieces.empty()) << c.what;
    EXPECT_TRUE(pieces.back().ends_with("(" + total + "/" + total + ")")) << pieces.back();
    std::size_t sum = 0;
    for (const auto& line : pieces) sum += std::stoul(line.substr(line.find(": ") + 2));
    EXPECT_EQ(sum, expected.size()) << c.what;
    EXPECT_EQ(log.starting("D:[SerialPrinter]Printer port "),
              (std::vector<std::string>{"D:[SerialPrinter]Printer port opened: true",
                                        "D:[SerialPrinter]Printer port closed"}))
        << c.what;
    EXPECT_EQ(openDescriptorsOn(printer.port()), 0) << c.what;
  }
  EXPECT_GT(EpsonPrintFormat().print(receipt(2000)).size(), 64u * 1024) << "not in pieces";
}

TEST_F(SerialPrinting, RefusesPortsItCannotUse) {
  char pattern[] = "/tmp/not-a-port-XXXXXX";
  ::close(::mkstemp(pattern));
  const std::string plainFile = pattern;
  struct Case {
    std::string port, failure;
  } cases[] = {
      {plainFile, "500 Port (" + plainFile + ") cannot be opened"},
      {"/tmp", "500 Port (/tmp) cannot be opened"},
      {"/dev/no-such-port", "500 Port (/dev/no-such-port) not found: No such file or directory"},
  };
  for (const Case& c : cases) {
    LogLines log;
    EXPECT_EQ(failureOf(startPrint(receipt(3), c.port, std::nullopt)), c.failure);
    EXPECT_EQ(openDescriptorsOn(c.port), 0) << c.port;
  }
  EXPECT_EQ(fs::file_size(plainFile), 0u) << "something was written";
  fs::remove(plainFile);
}

TEST_F(SerialPrinting, AStuckPrinterFailsWhileTheEngineKeepsAnswering) {
  SerialPrinter::setTimeout(300ms);
  Printer printer({"--stop-after", "0"});
  auto job = startPrint(receipt(2000), printer.port(), 57600);

  // Another command is answered while the job waits on the printer.
  std::promise<Json> answer;
  Engine::instance().post([&answer] {
    Pelmo::invoke("nothing.here").then([&answer](std::exception_ptr, const Json& map) {
      answer.set_value(map);
    });
  });
  const Json map = answer.get_future().get();
  EXPECT_EQ(map["common"]["resCode"], 501);
  EXPECT_EQ(job.wait_for(0s), std::future_status::timeout) << "the job ended before the stall";

  EXPECT_EQ(failureOf(std::move(job)), "500 Printer not responding");
  EXPECT_EQ(openDescriptorsOn(printer.port()), 0);
}

// The stated time-out runs from the last byte the printer took, once, whether the job was
// still handing bytes over or waiting for them to drain. The job runs at the real five
// seconds: the upper bound leaves a second and more for a loaded machine.
TEST_F(SerialPrinting, AStuckPrinterIsReportedOneTimeOutAfterItsLastByte) {
  ASSERT_EQ(SerialPrinter::timeout(), 5s);
  Printer printer({"--stop-after", "64"});
  const auto start = std::chrono::steady_clock::now();
  auto job = startPrint(receipt(2000), printer.port(), 57600);
  EXPECT_EQ(failureOf(std::move(job)), "500 Printer not responding");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, 5s);
  EXPECT_LE(elapsed, 7s) << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()
                         << " ms";
}

TEST_F(SerialPrinting, APrinterThatHangsUpGivesTheSystemsText) {
  const std::string markup = receipt(2000);
  Printer printer({"--hangup-after", "1000"});
  const std::string port = printer.port();
  auto job = startPrint(markup, port, 57600);
  const Bytes expected = EpsonPrintFormat().print(markup);
  EXPECT_EQ(printer.received(), Bytes(expected.begin(), expected.begin() + 1000));
  printer.unplug();
  const std::string failure = failureOf(std::move(job));
  EXPECT_EQ(failure, "500 Port (" + port + ") write: Input/output error");
  EXPECT_TRUE(Cp949::isValidUtf8(failure));
  EXPECT_EQ(openDescriptorsOn(port), 0);
}

struct Outcome {
  int status;
  std::string out, err;
};

Outcome runConsole(const std::vector<std::string>& args, const std::string& input) {
  char pattern[] = "/tmp/kiosk-print-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  const auto quoted = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  std::ofstream(root / "in", std::ios::binary) << input;
  std::string command = quoted(KIOSK_ENGINE_PATH);
  for (const auto& arg : args) command += " " + quoted(arg);
  command +=
      " <" + quoted(root / "in") + " >" + quoted(root / "out") + " 2>" + quoted(root / "err");
  const int raw = std::system(command.c_str());
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(root / "out"),
                  readFile(root / "err")};
  fs::remove_all(root);
  return outcome;
}

TEST(PrintConsole, EscposWritesExactlyThePrinterBytes) {
  for (const std::string& markup : {receipt(5), std::string("<@OPENDRAWER>"), std::string()}) {
    const Outcome outcome = runConsole({"escpos"}, markup);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(bytesOf(outcome.out), EpsonPrintFormat().print(markup));
  }
}

TEST(PrintConsole, PrintSendsStandardInputToThePort) {
  const std::string markup = receipt(10);
  const Bytes expected = EpsonPrintFormat().print(markup);
  {
    Printer printer({"--expect", std::to_string(expected.size())});
    const Outcome outcome = runConsole({"print", printer.port(), "57600"}, markup);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(printer.received(), expected);
  }
  const Outcome refused = runConsole({"print", "/tmp"}, markup);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("kiosk-engine: 500 Port (/tmp) cannot be opened"), std::string::npos)
      << refused.err;
  EXPECT_EQ(runConsole({"print", "/tmp", "fast"}, markup).status, 2);
}

// The demo run reads receipts as text: the printer peer takes the commands out, turns the
// CP949 text into UTF-8 and marks each cut, even when the drawer kick and cut commands
// arrive split across reads.
TEST(PrintConsole, PrinterPeerWritesWhatThePaperShows) {
  const std::string markup =
      "<@START>\n<@FONT A><@ALIGN L>데모 매장\n<@ALIGN L>불고기<@ALIGN R>₩12,500\n<@GSV>\n<@END>";
  const Bytes expected = EpsonPrintFormat().print(markup);
  char pattern[] = "/tmp/pty-paper-XXXXXX";
  ::close(::mkstemp(pattern));
  const std::string paper = pattern;
  {
    Printer printer({"--expect", std::to_string(expected.size()), "--text", paper, "--rate", "9600"});
    const Outcome outcome = runConsole({"print", printer.port(), "57600"}, markup);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(printer.received(), expected);
  }
  const std::string text = readFile(paper);
  fs::remove(paper);
  EXPECT_NE(text.find("데모 매장"), std::string::npos) << text;
  EXPECT_NE(text.find("불고기"), std::string::npos) << text;
  EXPECT_NE(text.find("12,500"), std::string::npos) << text;
  EXPECT_NE(text.find("---- cut ----"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "a command reached the text";
  EXPECT_EQ(text.find('\x1d'), std::string::npos) << "a command reached the text";
}

}  // namespace
}  // namespace pelmo::serviceprint
