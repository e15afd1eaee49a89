#include "pelmo/PelmoPayApiPlatform.h"

#include <stdexcept>

#include "Util/Log.h"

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

asio::awaitable<Json> MethodChannelPelmoPayApi::invokeMethod(std::string name, Json) {
  // No native side listens on this system's channel, so the call is refused as a host with a
  // missing plugin refuses it, before any params are sent.
  std::string error = "MissingPluginException(No implementation found for method " + name +
                      " on channel " + kChannel + ")";
  Log::e("MethodChannelPelmoPayApi", error);
  co_return Json{{"common", {{"resCode", 500}, {"resMessage", error}}}};
}

void PelmoPayApiPlatform::setInstance(std::shared_ptr<PelmoPayApiPlatform> platform) {
  if (!platform) throw std::invalid_argument("No platform implementation given");
  current() = std::move(platform);
}

}  // namespace pelmo
