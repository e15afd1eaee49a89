/*
 * Implements the libserialport port: every library call that returns a negative code becomes a
 * SerialPortError through fail, with a "Port (NAME) ..." context in front of the reason. The calls
 * depend on one another through the sp_port handle. lookUp obtains it, and open needs it.
 * configure, write and outputWaiting then use it without checking it. close frees the handle and
 * resets both fields, so a later lookUp or the destructor starts from nothing.
 */
#include "device/serviceprint/serial/LibSerialPort.h"

#include <libserialport.h>

#include <algorithm>

namespace pelmo::serviceprint {
namespace {

// A library failure as an exception: for a system failure the system's text (raw bytes),
// else the library's own kind of error.
[[noreturn]] void fail(sp_return result, const std::string& what) {
  // SP_ERR_ARG, SP_ERR_MEM and SP_ERR_SUPP get fixed texts. Any other negative code, SP_ERR_FAIL
  // among them, takes the library's last error message, which the library allocates and is freed
  // here once it has been copied.
  std::string text;
  switch (result) {
    case SP_ERR_ARG:
      text = "Invalid argument";
      break;
    case SP_ERR_MEM:
      text = "Out of memory";
      break;
    case SP_ERR_SUPP:
      text = "Not supported";
      break;
    default: {
      char* message = sp_last_error_message();
      text = message != nullptr ? message : "Serial port error";
      sp_free_error_message(message);
    }
  }
  throw SerialPortError(what + ": " + text);
}

// Library calls return a negative code on failure and zero or a count on success, so only
// negatives throw.
void check(sp_return result, const std::string& what) {
  if (result < 0) fail(result, what);
}

}  // namespace

void LibSerialPort::lookUp() {
  // Releases any handle from an earlier lookUp, so a repeated lookup does not keep two.
  close();
  const sp_return found = sp_get_port_by_name(name_.c_str(), &port_);
  if (found < 0) {
    // Cleared before throwing, so close and the destructor see no handle after a failed lookup.
    port_ = nullptr;
    fail(found, "Port (" + name_ + ") not found");
  }
}

bool LibSerialPort::open() {
  // Without a successful lookUp there is nothing to open. The result is kept in open_ so that
  // close knows whether sp_close is due.
  if (port_ == nullptr) return false;
  open_ = sp_open(port_, SP_MODE_READ_WRITE) == SP_OK;
  return open_;
}

void LibSerialPort::configure(const SerialConfig& config) {
  sp_port_config* settings = nullptr;
  // The config is created before its holder exists, so a failed allocation throws without freeing
  // anything.
  check(sp_new_config(&settings), "Port (" + name_ + ") settings");
  // Frees the config on every way out, including when one of the checks below throws.
  struct Free {
    sp_port_config* settings;
    ~Free() { sp_free_config(settings); }
  } freeSettings{settings};
  const std::string what = "Port (" + name_ + ") settings";
  check(sp_set_config_baudrate(settings, config.baudRate), what);
  check(sp_set_config_parity(settings, SP_PARITY_NONE), what);
  check(sp_set_config_bits(settings, 8), what);
  check(sp_set_config_stopbits(settings, 1), what);
  check(sp_set_config_dtr(settings, SP_DTR_ON), what);
  check(sp_set_config_flowcontrol(settings, SP_FLOWCONTROL_NONE), what);
  // Only this call touches the port. The calls before it fill the separate config: 8 data bits, no
  // parity, 1 stop bit, DTR on, no flow control, at the requested baud rate.
  check(sp_set_config(port_, settings), what);
}

std::size_t LibSerialPort::write(const std::uint8_t* data, std::size_t size,
                                 std::chrono::milliseconds wait) {
  // A time-out of 0 would wait for ever.
  const auto waitMs = static_cast<unsigned>(std::max<std::int64_t>(wait.count(), 1));
  // Returns how many bytes were accepted before waitMs ran out. The count may be short of size,
  // and 0 means none were accepted in that time.
  const sp_return written = sp_blocking_write(port_, data, size, waitMs);
  if (written < 0) fail(written, "Port (" + name_ + ") write");
  return static_cast<std::size_t>(written);
}

std::size_t LibSerialPort::outputWaiting() {
  const sp_return waiting = sp_output_waiting(port_);
  if (waiting < 0) fail(waiting, "Port (" + name_ + ") output queue");
  return static_cast<std::size_t>(waiting);
}

// Frees the handle even when open failed, but calls sp_close only after a successful open. Both
// fields are reset, so a second call returns at once.
void LibSerialPort::close() noexcept {
  if (port_ == nullptr) return;
  if (open_) sp_close(port_);
  sp_free_port(port_);
  port_ = nullptr;
  open_ = false;
}

}  // namespace pelmo::serviceprint
