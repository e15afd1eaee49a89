// What answers the engine's platform calls ("device.print", "ext.approvePayment", ...):
// exactly one current implementation per process.
//
// An implementation answers `invokeMethod` with a response map, later (a coroutine on the
// engine executor); its errors reach whoever awaits the call. One that raises platform events
// delivers them on the engine thread through `listenEvents`; the default raises none. Until
// the program sets one, the instance is the method-channel implementation, which passes calls
// to native code of a host platform; none exists on this system, so it answers every call 500
// with the channel's error text. Only implementations of this interface can be set (the type
// system keeps foreign objects out); setting none is refused (std::invalid_argument). Engine
// thread only.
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

  // The current implementation; the method-channel one when none was set.
  static std::shared_ptr<PelmoPayApiPlatform> instance();
  static void setInstance(std::shared_ptr<PelmoPayApiPlatform> platform);
};

}  // namespace pelmo
