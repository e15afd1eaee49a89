// A serial port as the printer output needs it: look up, open, configure, write with a
// bounded wait, tell how much output is still queued, close.
//
// Two implementations: libserialport for real ports, and termios for pseudo-terminals
// (which libserialport cannot open). `create` picks by the device the name resolves to.
// One port object serves one print job on one thread. Errors of the device or the library
// are SerialPortError carrying the system's text as raw bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace pelmo::serviceprint {

struct SerialPortError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// 8 data bits, no parity, 1 stop bit, DTR on, no flow control at this speed.
struct SerialConfig {
  int baudRate = 9600;
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // The port for a name: termios for a pseudo-terminal or a name that does not resolve,
  // libserialport otherwise.
  static std::unique_ptr<SerialPort> create(const std::string& name);

  // Finds the port; throws SerialPortError when there is no such port.
  virtual void lookUp() = 0;
  // Opens it for reading and writing; false when it cannot be opened.
  virtual bool open() = 0;
  virtual void configure(const SerialConfig& config) = 0;
  // Hands bytes to the port, waiting at most `wait` for room; the count accepted, 0 when
  // none was accepted in that time.
  virtual std::size_t write(const std::uint8_t* data, std::size_t size,
                            std::chrono::milliseconds wait) = 0;
  // Bytes written but not yet sent.
  virtual std::size_t outputWaiting() = 0;
  // Closes and frees the port; safe to call on any path, also twice.
  virtual void close() noexcept = 0;
};

}  // namespace pelmo::serviceprint
