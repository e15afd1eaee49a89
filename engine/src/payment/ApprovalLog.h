// Writing the payment-approval log (`PA1_APPR_MASTER` begin/end rows and `PA1_APPR_SRLOG`
// send/receive rows) for the bank QR driver and the fiscal runner.
//
// The one place these drivers write approval rows, so it can hand over to the approval
// business logic once that exists. Rows go through the access objects, which scrub card
// data on every write; each row is stamped (audit columns, not uploaded) before it is
// inserted. A failed write is logged and swallowed: the outcome of a payment or fiscal run
// never depends on its log rows. Engine thread only.
#pragma once

#include <string>

#include "Database/Entity/ApprovalMaster.h"
#include "Database/Entity/ApprovalSrLog.h"

namespace pelmo::approval {

void insertApprovalMaster(entity::ApprovalMaster row);
// A send/receive row with a fresh id.
entity::ApprovalSrLog getNewApprovalSrLog();
void insertApprovalSrLog(entity::ApprovalSrLog row);

// The store id and store terminal id that approval rows carry.
std::string currentStoreId();
std::string currentStoreTerminalIdText();

// Now as milliseconds since the epoch, decimal text.
std::string epochMillisText();
// Local date "yyyyMMdd" and time "HHmmss" of now.
std::string localDateText();
std::string localTimeText();

}  // namespace pelmo::approval
