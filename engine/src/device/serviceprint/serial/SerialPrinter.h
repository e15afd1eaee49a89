// Prints printer markup on an ESC/POS printer at a serial port: one call is one job that
// opens the port, renders the markup, writes the bytes, waits until they are sent and
// closes the port again, on every path.
//
// The port work runs on the engine's worker pool, so the engine loop keeps serving other
// commands meanwhile. Every write and every wait for the output to drain is bounded: when
// the printer takes no byte for `timeout()`, the job fails with 500 "Printer not
// responding". Failures are ApiException 500 with a UTF-8 message: "Port (NAME) cannot
// be opened", or the system's text of a port error. The settings below are process-wide
// and meant to be set before printing starts (tests shorten the time-out).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <asio.hpp>

#include "device/serviceprint/serial/SerialPort.h"

namespace pelmo::serviceprint {

class SerialPrinter {
 public:
  using PortFactory = std::function<std::unique_ptr<SerialPort>(const std::string& name)>;

  // Completes when every byte has been sent and the port is closed. No baud rate means
  // 9600. Must be awaited on the engine's executor.
  static asio::awaitable<void> print(std::string markup, std::string port, std::optional<int> baud);

  // The same job, blocking the calling thread (what `print` runs on a worker).
  static void printBlocking(const std::string& markup, const std::string& port,
                            std::optional<int> baud);

  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};
  static void setTimeout(std::chrono::milliseconds timeout);
  static std::chrono::milliseconds timeout();
  // Where ports come from; an empty factory restores `SerialPort::create`.
  static void setPortFactory(PortFactory factory);
};

}  // namespace pelmo::serviceprint
