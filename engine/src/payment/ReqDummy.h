// The device-less driver (payment type "100"): approves and cancels at once with fixed
// answers, for demonstrations and tests. One instance, no state. Engine thread.
#pragma once

#include "payment/VanBase.h"

namespace pelmo::payment {

class ReqDummy : public VanBase {
 public:
  static constexpr const char* kVanCode = "100";

  static ReqDummy& instance();

  asio::awaitable<bool> approve(std::string tranNo, Json request, Json& result) override;
  asio::awaitable<bool> cancel(std::string tranNo, Json request, Json& result) override;
};

}  // namespace pelmo::payment
