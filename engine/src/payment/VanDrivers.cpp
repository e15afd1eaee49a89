/*
 * Maps a payment type to its process-wide VAN driver, registers both drivers with the in-process
 * platform, and holds the stored-transaction check that each driver runs before it asks its
 * device.
 */
#include "payment/VanDrivers.h"

#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "payment/ReqDummy.h"
#include "payment/ReqVestranPtrm.h"
#include "pelmo/ApiException.h"
#include "pelmo/PelmoPayApiPluginWindows.h"

namespace pelmo {

void VanBase::requireStoredTransaction(const std::string& tranNo) {
  if (MyPrefs::instance().transactionStored(tranNo)) return;
  Log::e("VanBase",
         "The running transaction " + tranNo + " is not on disk: the device is not asked");
  // The refusal is thrown before any device exchange, so the device is never asked about a
  // transaction that is not stored.
  throw ApiException(500, kTransactionNotStored);
}

namespace payment {

VanBase* VanDrivers::forPaymentType(std::string_view paymentType) {
  if (paymentType == ReqVestranPtrm::kVanCode) return &ReqVestranPtrm::instance();
  if (paymentType == ReqDummy::kVanCode) return &ReqDummy::instance();
  return nullptr;
}

void VanDrivers::registerWithPlatform() {
  for (std::string_view type : {ReqVestranPtrm::kVanCode, ReqDummy::kVanCode}) {
    PelmoPayApiPluginWindows::registerDriver(std::string(type), [type] {
      // The deleter does nothing, so releasing the platform's shared_ptr leaves the process-wide
      // driver alive.
      return std::shared_ptr<VanBase>(forPaymentType(type), [](VanBase*) {});
    });
  }
}

}  // namespace payment
}  // namespace pelmo
