#include "payment/VanDrivers.h"

#include "payment/ReqDummy.h"
#include "payment/ReqVestranPtrm.h"

namespace pelmo::payment {

VanBase* VanDrivers::forPaymentType(std::string_view paymentType) {
  if (paymentType == ReqVestranPtrm::kVanCode) return &ReqVestranPtrm::instance();
  if (paymentType == ReqDummy::kVanCode) return &ReqDummy::instance();
  return nullptr;
}

}  // namespace pelmo::payment
