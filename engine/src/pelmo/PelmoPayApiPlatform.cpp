/*
 * Holds the process-wide platform implementation. instance() installs the method-channel default
 * on first use when none is set, setInstance replaces it, and the base listenEvents does nothing.
 */
#include "pelmo/PelmoPayApiPlatform.h"

#include <stdexcept>

#include "pelmo/MethodChannelPelmoPayApi.h"

namespace pelmo {
namespace {

std::shared_ptr<PelmoPayApiPlatform>& current() {
  static auto* platform = new std::shared_ptr<PelmoPayApiPlatform>();
  return *platform;
}

}  // namespace

void PelmoPayApiPlatform::listenEvents(EventCallback) {}

std::shared_ptr<PelmoPayApiPlatform> PelmoPayApiPlatform::instance() {
  if (!current()) current() = std::make_shared<MethodChannelPelmoPayApi>();
  return current();
}

void PelmoPayApiPlatform::setInstance(std::shared_ptr<PelmoPayApiPlatform> platform) {
  // Null is refused, so once filled, the slot never goes back to empty.
  if (!platform) throw std::invalid_argument("No platform implementation given");
  current() = std::move(platform);
}

}  // namespace pelmo
