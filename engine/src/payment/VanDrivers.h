// Which VAN driver serves a payment type: "KRB209" the card-terminal driver, "100" the
// device-less one, anything else none. The platform implementation asks this when a
// transaction begins. The drivers are process-wide instances; engine thread.
#pragma once

#include <string_view>

#include "payment/VanBase.h"

namespace pelmo::payment {

class VanDrivers {
 public:
  static VanBase* forPaymentType(std::string_view paymentType);
  // Hands the drivers to the in-process platform for its payment types; the platform
  // borrows them (they outlive it). Before the first command.
  static void registerWithPlatform();
};

}  // namespace pelmo::payment
