// What the bank QR driver and the fiscal runner put into their payment-approval rows
// (`PA1_APPR_MASTER` begin/end rows through `ApprovalBL::insertApprovalMaster`, and
// `PA1_APPR_SRLOG` send/receive rows): the store and terminal ids and the time texts.
//
// `insertSrLog` writes a send/receive row through `ApprovalBL` and swallows a failed write
// with an error line: the outcome of a payment or fiscal run never depends on its log
// rows. Engine thread only.
#pragma once

#include <string>


namespace pelmo::approval {

// A send/receive row ("0" sent, "1" received) of the transaction.
void insertSrLog(const std::string& transactionNumber, const std::string& srType,
                 std::string logData);

// The store id and store terminal id that approval rows carry.
std::string currentStoreId();
std::string currentStoreTerminalIdText();

// Now as milliseconds since the epoch, decimal text.
std::string epochMillisText();
// Local date "yyyyMMdd" and time "HHmmss" of now.
std::string localDateText();
std::string localTimeText();

}  // namespace pelmo::approval
