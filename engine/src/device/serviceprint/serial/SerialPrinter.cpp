#include "device/serviceprint/serial/SerialPrinter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Engine.h"
#include "Util/Log.h"
#include "device/serviceprint/format/Cp949.h"
#include "device/serviceprint/format/EpsonPrintFormat.h"
#include "pelmo/ApiException.h"

namespace pelmo::serviceprint {
namespace {

constexpr const char* kTag = "SerialPrinter";
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kDrainPoll{2};
constexpr std::chrono::milliseconds kWriteSlice{50};

std::atomic<std::int64_t> timeoutMs{SerialPrinter::kDefaultTimeout.count()};

std::mutex factoryMutex;
SerialPrinter::PortFactory& factory() {
  static SerialPrinter::PortFactory shared;
  return shared;
}

std::unique_ptr<SerialPort> makePort(const std::string& name) {
  std::lock_guard lock(factoryMutex);
  return factory() ? factory()(name) : SerialPort::create(name);
}

ApiException notResponding() {
  return ApiException(500, std::string("Printer not responding"));
}

// One deadline per lack of progress: a job fails once the printer has taken no byte for the
// whole time-out, whether the bytes are still being handed to the port or draining from it.
class Progress {
 public:
  explicit Progress(std::chrono::milliseconds timeout) : timeout_(timeout), last_(Clock::now()) {}
  void made() { last_ = Clock::now(); }
  // The wait for the next write: short, so that bytes taken during it count as progress
  // at (nearly) the time they were taken, never later than the deadline.
  std::chrono::milliseconds nextWait() const {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(last_ + timeout_ - Clock::now());
    return std::clamp(left, std::chrono::milliseconds(0), kWriteSlice);
  }
  void check() const {
    if (Clock::now() - last_ >= timeout_) throw notResponding();
  }

 private:
  std::chrono::milliseconds timeout_;
  Clock::time_point last_;
};

// Waits until the port has sent what it holds; a shrinking queue is progress.
void drain(SerialPort& port, Progress& progress) {
  std::size_t waiting = port.outputWaiting();
  while (waiting > 0) {
    std::this_thread::sleep_for(kDrainPoll);
    const std::size_t now = port.outputWaiting();
    if (now < waiting) progress.made();
    waiting = now;
    if (waiting > 0) progress.check();
  }
}

void writeAll(SerialPort& port, const std::vector<std::uint8_t>& bytes) {
  Progress progress(SerialPrinter::timeout());
  std::size_t written = 0;
  while (written < bytes.size()) {
    const std::size_t accepted =
        port.write(bytes.data() + written, bytes.size() - written, progress.nextWait());
    if (accepted == 0) {
      progress.check();
      continue;
    }
    progress.made();
    written += accepted;
    Log::d(kTag, "Written printer data: " + std::to_string(accepted) + " (" +
                     std::to_string(written) + "/" + std::to_string(bytes.size()) + ")");
    drain(port, progress);
  }
}

}  // namespace

void SerialPrinter::setTimeout(std::chrono::milliseconds timeout) {
  timeoutMs = std::max<std::int64_t>(timeout.count(), 1);
}

std::chrono::milliseconds SerialPrinter::timeout() {
  return std::chrono::milliseconds(timeoutMs.load());
}

void SerialPrinter::setPortFactory(PortFactory portFactory) {
  std::lock_guard lock(factoryMutex);
  factory() = std::move(portFactory);
}

void SerialPrinter::printBlocking(const std::string& markup, const std::string& portName,
                                  std::optional<int> baud) {
  std::unique_ptr<SerialPort> port = makePort(portName);
  // The port is closed and freed on every way out, also when rendering or writing fails.
  struct Closer {
    SerialPort& port;
    bool opened = false;
    ~Closer() {
      port.close();
      if (opened) Log::d(kTag, "Printer port closed");
    }
  } closer{*port};
  try {
    port->lookUp();
    const bool opened = port->open();
    closer.opened = opened;
    Log::d(kTag, std::string("Printer port opened: ") + (opened ? "true" : "false"));
    if (!opened) throw ApiException(500, "Port (" + portName + ") cannot be opened");
    port->configure(SerialConfig{baud.value_or(9600)});
    const std::vector<std::uint8_t> bytes = EpsonPrintFormat().print(markup);
    EpsonPrintFormat::log(bytes);
    writeAll(*port, bytes);
  } catch (const SerialPortError& error) {
    const std::string text = Cp949::toUtf8(error.what());
    Log::e(kTag, "Error: " + text);
    throw ApiException(500, text);
  }
}

asio::awaitable<void> SerialPrinter::print(std::string markup, std::string port,
                                           std::optional<int> baud) {
  auto job = [markup = std::move(markup), port = std::move(port), baud] {
    printBlocking(markup, port, baud);
  };
  co_await offload(std::move(job));
}

}  // namespace pelmo::serviceprint
