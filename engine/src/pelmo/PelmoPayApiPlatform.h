// What answers the engine's platform calls ("device.print", "ext.approvePayment", ...):
// exactly one current implementation per process.
//
// An implementation answers `invokeMethod` with a response map, later (a coroutine on the
// engine executor); its errors reach whoever awaits the call. One that raises platform events
// delivers them on the engine thread through `listenEvents`; the default raises none. The
// instance is empty until the program sets one; setting none is refused
// (std::invalid_argument). Engine thread only.
#pragma once

#include <asio.hpp>
#include <functional>
#include <memory>
#include <string>

#include "pelmo/Json.h"

namespace pelmo {

class PelmoPayApiPlatform {
 public:
  using EventCallback = std::function<void(const Json& event)>;

  virtual ~PelmoPayApiPlatform() = default;
  virtual asio::awaitable<Json> invokeMethod(std::string name, Json params) = 0;
  virtual void listenEvents(EventCallback onEvent);

  static std::shared_ptr<PelmoPayApiPlatform> instance();
  static void setInstance(std::shared_ptr<PelmoPayApiPlatform> platform);
};

}  // namespace pelmo
