/*
 * Implements the termios port used for pseudo-terminals. open takes a non-blocking descriptor, and
 * configure sets raw 8-bit mode without parity or flow control at one of the listed speeds. write
 * polls for room for at most the given wait and then makes one non-blocking write, so it never
 * blocks past that wait. Failures become SerialPortError carrying strerror of errno after a "Port
 * (NAME) ..." context. A failed DTR request is only logged.
 */
#include "device/serviceprint/serial/TermiosSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Util/Log.h"

namespace pelmo::serviceprint {
namespace {

// Must run right after the failing system call, while errno still holds that call's code.
[[noreturn]] void fail(const std::string& what) {
  throw SerialPortError(what + ": " + std::strerror(errno));
}

// Only these standard rates map to a speed_t constant. Any other rate, 14400 for example, throws
// before the port settings are touched.
speed_t speedOf(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 921600:
      return B921600;
    default:
      throw SerialPortError("Unsupported baud rate " + std::to_string(baud));
  }
}

}  // namespace

void TermiosSerialPort::lookUp() {
  struct stat info {};
  // Only checks that the path exists. Whether it is a terminal is decided by open.
  if (::stat(name_.c_str(), &info) != 0) fail("Port (" + name_ + ") not found");
}

bool TermiosSerialPort::open() {
  // A repeated open first closes the earlier descriptor.
  close();
  // O_NONBLOCK keeps write from blocking, so the wait is bounded by poll alone. O_NOCTTY keeps the
  // device from becoming the process's controlling terminal.
  fd_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return false;
  // A path that opens but is not a terminal, such as a regular file, is reported as not openable,
  // since configure needs terminal attributes.
  if (!::isatty(fd_)) {
    close();
    return false;
  }
  return true;
}

void TermiosSerialPort::configure(const SerialConfig& config) {
  termios settings{};
  if (::tcgetattr(fd_, &settings) != 0) fail("Port (" + name_ + ") settings");
  ::cfmakeraw(&settings);
  const speed_t speed = speedOf(config.baudRate);
  ::cfsetispeed(&settings, speed);
  ::cfsetospeed(&settings, speed);
  // Clears the character size, parity, two stop bits and hardware flow control before setting 8
  // bits. CLOCAL ignores modem status and CREAD turns on the receiver.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  // Software flow control is off too, so XON/XOFF bytes in the print data are not taken as
  // controls.
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (::tcsetattr(fd_, TCSANOW, &settings) != 0) fail("Port (" + name_ + ") settings");
  int dtr = TIOCM_DTR;
  // Pseudo-terminals have no modem lines, so this request may fail there; the failure is only
  // logged and configuration counts as done.
  if (::ioctl(fd_, TIOCMBIS, &dtr) != 0) {
    Log::d("SerialPort", "DTR not set on " + name_ + ": " + std::strerror(errno));
  }
}

std::size_t TermiosSerialPort::write(const std::uint8_t* data, std::size_t size,
                                     std::chrono::milliseconds wait) {
  pollfd ready{fd_, POLLOUT, 0};
  // A negative timeout would make poll wait for ever, so the wait is clamped to 0, which only
  // checks for room.
  const int polled = ::poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
  // An interrupted poll counts like a time-out: nothing is accepted, and the caller retries within
  // its own deadline.
  if (polled < 0 && errno != EINTR) fail("Port (" + name_ + ") write");
  if (polled <= 0) return 0;
  const ssize_t written = ::write(fd_, data, size);
  if (written < 0) {
    // A full queue or a signal between poll and write also counts as nothing accepted rather than
    // as an error.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    fail("Port (" + name_ + ") write");
  }
  return static_cast<std::size_t>(written);
}

std::size_t TermiosSerialPort::outputWaiting() {
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) fail("Port (" + name_ + ") output queue");
  // A negative count from the driver is read as nothing queued.
  return static_cast<std::size_t>(std::max(queued, 0));
}

void TermiosSerialPort::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace pelmo::serviceprint
