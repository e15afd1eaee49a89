// The evidence of a card payment that a crash interrupted. The running-transaction marker
// ("transactionNo", "transactionData" in the store box, read through MyPrefs) stays on disk
// from the moment a payment is sent to the terminal until its outcome is recorded: the sale
// or void committed, or the refusal answered (ExtSend::endTransaction). One found at start
// names a payment whose outcome the engine may never have recorded: the terminal may have
// approved it. A marker whose transaction number a payment line already carries was
// recorded (only its clearing was cut off) and keeps nothing.
//
// `keep` turns that marker into a kept record before any payment can replace it: one trace
// row, stored at once whatever the trace-log switch (so it goes up with the next trace-log
// upload; switching trace logging off does not drop it), and one error log line, both
// beginning "interrupted card payment" and naming the order id, the transaction number, the
// amount and the request time of the approval log's begin row (and the approval number of
// its reply row when the terminal's answer was logged), so staff can reconcile against the
// terminal's journal. Once per marker: a start that finds the record already stored (the
// start was interrupted again) writes none. A marker that cannot be read as a transaction
// number and an order id is kept as its stored text. The marker itself is left as it is:
// the next payment replaces it.
//
// Engine thread; needs the preferences loaded and the trace database open, reads the POS
// database when one is open. Never throws: a failure is logged.
#pragma once

#include <optional>
#include <string>

namespace pelmo {
class MyPrefs;
}  // namespace pelmo

namespace pelmo::payment {

class InterruptedPayment {
 public:
  static constexpr const char* kRecordText = "interrupted card payment";

  // Keeps the marker `prefs` hold. The record's text, when one was written now.
  static std::optional<std::string> keep(const MyPrefs& prefs) noexcept;
};

}  // namespace pelmo::payment
