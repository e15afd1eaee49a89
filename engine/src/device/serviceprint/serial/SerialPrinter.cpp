#include "device/serviceprint/serial/SerialPrinter.h"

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
constexpr std::chrono::milliseconds kDrainPoll{2};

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

// Waits until the port has sent what it holds; fails when the queue stops shrinking for
// the whole time-out.
void drain(SerialPort& port, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  std::size_t waiting = port.outputWaiting();
  auto lastProgress = Clock::now();
  while (waiting > 0) {
    std::this_thread::sleep_for(kDrainPoll);
    const std::size_t now = port.outputWaiting();
    if (now < waiting) lastProgress = Clock::now();
    waiting = now;
    if (waiting > 0 && Clock::now() - lastProgress >= timeout) throw notResponding();
  }
}

void writeAll(SerialPort& port, const std::vector<std::uint8_t>& bytes) {
  const auto timeout = SerialPrinter::timeout();
  std::size_t written = 0;
  while (written < bytes.size()) {
    const std::size_t accepted =
        port.write(bytes.data() + written, bytes.size() - written, timeout);
    if (accepted == 0) throw notResponding();
    drain(port, timeout);
    written += accepted;
    Log::d(kTag, "Written printer data: " + std::to_string(accepted) + " (" +
                     std::to_string(written) + "/" + std::to_string(bytes.size()) + ")");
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
