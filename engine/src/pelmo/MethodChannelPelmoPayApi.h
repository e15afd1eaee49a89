// The default platform implementation: passes each call as JSON text over the method
// channel "pelmo_pay_api" to the host's native side, whose event channel "pelmo_pay_events"
// would carry the platform's events. This system has no native side, so every call answers
// {"common": {"resCode": 500, "resMessage": the channel's error}} (no "content") and no
// event arrives. Stateless; engine thread.
#pragma once

#include "pelmo/PelmoPayApiPlatform.h"

namespace pelmo {

class MethodChannelPelmoPayApi : public PelmoPayApiPlatform {
 public:
  static constexpr const char* kChannel = "pelmo_pay_api";
  static constexpr const char* kEventChannel = "pelmo_pay_events";
  asio::awaitable<Json> invokeMethod(std::string name, Json params) override;
};

}  // namespace pelmo
