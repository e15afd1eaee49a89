/*
 * Answers every approval and cancel with true and fixed values, without a device. The only live
 * values are appDate and appDatePriPtn, both set to the current clock time.
 */
#include "payment/ReqDummy.h"

#include "Util/Clock.h"
#include "Util/CommonUtil.h"

namespace pelmo::payment {

ReqDummy& ReqDummy::instance() {
  // Allocated once and never freed, so the reference stays valid even during static destruction.
  static auto* driver = new ReqDummy();
  return *driver;
}

asio::awaitable<bool> ReqDummy::approve(std::string tranNo, Json, Json& result) {
  // The transaction check runs before any result entry is written.
  requireStoredTransaction(tranNo);
  const std::string now = CommonUtil::convertDateFormSeconds(Clock::current().now());
  result["vanCode"] = kVanCode;
  result["appNo"] = "123456789";
  result["appDate"] = now;
  result["appDatePriPtn"] = now;
  result["inmm"] = "00";
  result["cardName"] = "KEST Card";
  result["aqName"] = "KESTRIN";
  result["vanResMsg"] = "Approved";
  result["vanPrintMsg"] = "Approved. OK.";
  co_return true;
}

// Sets no card or acquirer names, unlike approve; the tests check that cardName is absent.
asio::awaitable<bool> ReqDummy::cancel(std::string tranNo, Json, Json& result) {
  requireStoredTransaction(tranNo);
  const std::string now = CommonUtil::convertDateFormSeconds(Clock::current().now());
  result["vanCode"] = kVanCode;
  result["appNo"] = "987654321";
  result["appDate"] = now;
  result["appDatePriPtn"] = now;
  result["inmm"] = "00";
  result["vanResMsg"] = "Canceled";
  result["vanPrintMsg"] = "Canceled. OK.";
  co_return true;
}

}  // namespace pelmo::payment
