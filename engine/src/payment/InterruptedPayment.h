// The evidence of a card payment, void or refund that a crash interrupted. The running-
// transaction marker ("transactionNo", "transactionData" in the store box, read through
// MyPrefs) stays on disk from the moment a transaction is sent to the terminal until its
// outcome is recorded: the sale or void committed, or the refusal answered
// (ExtSend::endTransaction). One found at start names a transaction whose outcome the engine
// may never have recorded: the terminal may have approved it. A marker whose transaction
// number a payment line already carries was recorded (only its clearing was cut off) and
// keeps nothing.
//
// The marker's data names what ran: an approval's order id, or a cancel's description
// (`cancelMarker`: a JSON map with "cancel" "void" or "refund", the payment's "receiptNo",
// the "amount" the terminal was asked to give back and the payment's own "approvalNo").
// Markers written before cancels were described hold a cancel's receipt number in place of
// the order id; one whose approval log row is a cancel ("C"), or whose text is the receipt
// number of a stored payment line, is read as a void or refund of that payment.
//
// `keep` turns that marker into a kept record before any payment can replace it: one trace
// row, stored at once whatever the trace-log switch (so it goes up with the next trace-log
// upload; switching trace logging off and pruning do not drop it), and one error log line.
// An approval's record begins "interrupted card payment" and names the order id, the
// transaction number, the amount and the request time of the approval log's begin row (and
// the approval number of its reply row when the terminal's answer was logged). A cancel's
// begins "interrupted void" ("interrupted refund"; "interrupted void or refund" for an old
// marker) and names the payment's receipt number, the transaction number, the amount, the
// payment's original approval number, the request time and, when the approval log holds
// the terminal's approval of the cancel, the cancel's approval number. So staff can
// reconcile against the terminal's journal. Once per marker: a start that finds the record
// already stored (the start was interrupted again) writes none. A marker that cannot be read
// as a transaction number and an order id or a cancel is kept as its stored text. The marker
// itself is left as it is: the next transaction replaces it.
//
// `approvedVoid` finds the cancel an interrupted void of a payment left behind: the marker
// still names that void, no payment line records its transaction, and the approval log's
// reply row says the terminal cancelled the payment. The void is then completed from that
// row instead of cancelling at the terminal a second time.
//
// Engine thread; needs the preferences loaded and the trace database open, reads the POS
// database when one is open. Never throws: a failure is logged (`approvedVoid` then finds
// nothing).
#pragma once

#include <optional>
#include <string>

#include "pelmo/Json.h"

namespace pelmo {
class MyPrefs;
}  // namespace pelmo

namespace pelmo::payment {

enum class CancelKind { kVoid, kRefund };

// A cancel the terminal approved, as the approval log's reply row holds it.
struct ApprovedCancel {
  std::string transactionNo;
  std::string approvalNo;    // the cancel's own
  std::string approvalDate;  // "yyyyMMddHHmmss" as the terminal gave it; empty when not logged
  Json vanResult;            // the executor's result map; null when not logged or unreadable
};

class InterruptedPayment {
 public:
  static constexpr const char* kRecordText = "interrupted card payment";
  static constexpr const char* kVoidRecordText = "interrupted void";
  static constexpr const char* kRefundRecordText = "interrupted refund";

  // Keeps the marker `prefs` hold. The record's text, when one was written now.
  static std::optional<std::string> keep(const MyPrefs& prefs) noexcept;

  // The running transaction's data of a cancel of the payment with receipt number
  // `receiptNo` and approval number `approvalNo`, asking the terminal to give back `amount`.
  static std::string cancelMarker(CancelKind kind, const std::string& receiptNo,
                                  const std::string& amount, const std::string& approvalNo);

  // The terminal's approved cancel of the payment with receipt number `receiptNo` and total
  // `total`, left by an interrupted void that the marker in `prefs` still names; none when
  // there is none (or it cannot be read).
  static std::optional<ApprovedCancel> approvedVoid(const MyPrefs& prefs,
                                                    const std::string& receiptNo,
                                                    double total) noexcept;
};

}  // namespace pelmo::payment
