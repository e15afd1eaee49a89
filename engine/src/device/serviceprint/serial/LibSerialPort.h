// A serial port through libserialport: the real COM / tty ports of printers.
#pragma once

#include "device/serviceprint/serial/SerialPort.h"

struct sp_port;

namespace pelmo::serviceprint {

class LibSerialPort : public SerialPort {
 public:
  explicit LibSerialPort(std::string name) : name_(std::move(name)) {}
  ~LibSerialPort() override { close(); }

  void lookUp() override;
  bool open() override;
  void configure(const SerialConfig& config) override;
  std::size_t write(const std::uint8_t* data, std::size_t size,
                    std::chrono::milliseconds wait) override;
  std::size_t outputWaiting() override;
  void close() noexcept override;

 private:
  std::string name_;
  sp_port* port_ = nullptr;
  bool open_ = false;
};

}  // namespace pelmo::serviceprint
