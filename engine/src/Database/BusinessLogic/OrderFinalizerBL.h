// Turns a paid open order into a completed sale: the sale header, its lines and discounts,
// the payment and detail rows that paid it copied under the sale's key (the order's own
// rows kept as deleted ones; rows deleted already went into an earlier sale of the order
// and stay out), the cash-drawer rows re-linked, then, outside kiosk mode, the order's
// rows removed, the table released and the finalised deletion recorded for the order sync.
//
// All writes of one finalisation are one transaction: a failure leaves no half sale and the
// error reaches the caller. The deletion push runs after the commit; a failed push is
// logged and left to the next one, and the finalisation still answers its sale. Engine
// thread only; DatabaseNotOpen while no POS database is open.
//
// Order life cycle at this step:
//   1. open, payments under the order key      -- the tender domain pays (SaleBL)
//   2. balance 0                               -- finalize(): sale written, rows moved
//   3. kiosk: order rows stay as history;       other: order rows gone, table released,
//      deletion recorded and pushed (order sync on)
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "Database/BusinessLogic/BaseBL.h"
#include "pelmo/Json.h"

namespace pelmo {

class OrderFinalizerBL : public BaseBL {
 public:
  static OrderFinalizerBL& instance();

  // {"saleCommonDate": day, "saleSerialNumber": number}, or none (nothing written) when no
  // order has that business day and number.
  asio::awaitable<std::optional<Json>> finalize(std::string commonDate,
                                               std::int64_t commonSerialNumber,
                                               bool autoClearTable,
                                               std::optional<std::string> identityNumber);

  // The writing half of finalize, without the push: the result and whether a deletion was
  // recorded for the order sync.
  struct Written {
    Json sale;
    bool deletionRecorded = false;
  };
  std::optional<Written> _finalize(const std::string& commonDate, std::int64_t commonSerialNumber,
                                   bool autoClearTable,
                                   const std::optional<std::string>& identityNumber);

 private:
  OrderFinalizerBL() = default;
};

}  // namespace pelmo
