#include "payment/VanDrivers.h"

#include "payment/ReqDummy.h"
#include "payment/ReqVestranPtrm.h"
#include "pelmo/PelmoPayApiPluginWindows.h"

namespace pelmo::payment {

VanBase* VanDrivers::forPaymentType(std::string_view paymentType) {
  if (paymentType == ReqVestranPtrm::kVanCode) return &ReqVestranPtrm::instance();
  if (paymentType == ReqDummy::kVanCode) return &ReqDummy::instance();
  return nullptr;
}

void VanDrivers::registerWithPlatform() {
  for (std::string_view type : {ReqVestranPtrm::kVanCode, ReqDummy::kVanCode}) {
    PelmoPayApiPluginWindows::registerDriver(std::string(type), [type] {
      return std::shared_ptr<VanBase>(forPaymentType(type), [](VanBase*) {});
    });
  }
}

}  // namespace pelmo::payment
