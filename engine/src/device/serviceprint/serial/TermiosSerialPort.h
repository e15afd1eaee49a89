// A serial port over a POSIX terminal device through termios: used for pseudo-terminals,
// which have no modem lines (a failed DTR is not an error there).
#pragma once

#include "device/serviceprint/serial/SerialPort.h"

namespace pelmo::serviceprint {

class TermiosSerialPort : public SerialPort {
 public:
  explicit TermiosSerialPort(std::string name) : name_(std::move(name)) {}
  ~TermiosSerialPort() override { close(); }

  void lookUp() override;
  bool open() override;
  void configure(const SerialConfig& config) override;
  std::size_t write(const std::uint8_t* data, std::size_t size,
                    std::chrono::milliseconds wait) override;
  std::size_t outputWaiting() override;
  void close() noexcept override;

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace pelmo::serviceprint
