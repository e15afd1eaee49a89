#include "pelmo/MethodChannelPelmoPayApi.h"

#include "Util/Log.h"

namespace pelmo {

asio::awaitable<Json> MethodChannelPelmoPayApi::invokeMethod(std::string name, Json) {
  // No native side listens on this system's channel, so the call is refused as a host with a
  // missing plugin refuses it, before any params are sent.
  std::string error = "MissingPluginException(No implementation found for method " + name +
                      " on channel " + kChannel + ")";
  Log::e("MethodChannelPelmoPayApi", error);
  co_return Json{{"common", {{"resCode", 500}, {"resMessage", error}}}};
}

}  // namespace pelmo
