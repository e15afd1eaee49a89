#include "device/serviceprint/serial/SerialPort.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "device/serviceprint/serial/LibSerialPort.h"
#include "device/serviceprint/serial/TermiosSerialPort.h"

namespace pelmo::serviceprint {
namespace {

// Unix98 pseudo-terminal slaves use majors 136-143.
bool isPseudoTerminal(const struct stat& info) {
  return S_ISCHR(info.st_mode) && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
}

}  // namespace

std::unique_ptr<SerialPort> SerialPort::create(const std::string& name) {
  struct stat info {};
  // What is no character device (or nothing at all) is refused by termios with the
  // system's own words.
  if (::stat(name.c_str(), &info) != 0 || !S_ISCHR(info.st_mode) || isPseudoTerminal(info)) {
    return std::make_unique<TermiosSerialPort>(name);
  }
  return std::make_unique<LibSerialPort>(name);
}

}  // namespace pelmo::serviceprint
