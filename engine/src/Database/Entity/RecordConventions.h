// What every record shares: the audit stamp, the id parts, the rounded money getters.
//
// `updateTime` stamps, in order: one local time "yyyyMMddHHmmssSSS" from Clock::current();
// synchronizedYn false (where the record has it and `resetSync` is set); firstRegistrantId
// and firstRegistrationDatetime only when none; lastReviserId and lastRevisionDatetime
// always; stateCode "00" only when none. The employee is `currentEmployeeId` (none stays
// none). Only none counts as unset: an empty text stays. Never throws beyond allocation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Database/Util/MonetaryCalculator.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/ProcessValues.h"
#include "Util/SecureRandom.h"

namespace pelmo::entity {

template <class R>
void updateTime(R& record, bool resetSync = true) {
  const std::string now = CommonUtil::convertDateForm1(Clock::current().now());
  if constexpr (requires { record.synchronizedYn; }) {
    if (resetSync) record.synchronizedYn = false;
  }
  if (!record.firstRegistrantId) record.firstRegistrantId = currentEmployeeId;
  if (!record.firstRegistrationDatetime) record.firstRegistrationDatetime = now;
  record.lastReviserId = currentEmployeeId;
  record.lastRevisionDatetime = now;
  if constexpr (std::is_same_v<decltype(record.stateCode), std::string>) {
    if (record.stateCode.empty()) record.stateCode = "00";
  } else {
    if (!record.stateCode) record.stateCode = "00";
  }
}

// A money field rounded to the terminal's money scale and rounding mode; none gives 0.
inline double money(const std::optional<double>& field) {
  return field ? MonetaryCalculator::value(*field) : 0.0;
}

class RecordId {
 public:
  // A serial number written with at least `width` digits, never cut: (7, 4) "0007",
  // (12345, 4) "12345".
  static std::string padded(std::int64_t serial, int width) {
    std::string digits = std::to_string(serial < 0 ? -serial : serial);
    if (digits.size() < static_cast<std::size_t>(width))
      digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return serial < 0 ? "-" + digits : digits;
  }
  // Key parts joined by "_".
  template <class... Parts>
  static std::string join(std::string_view first, const Parts&... rest) {
    std::string id(first);
    ((id += '_', id += rest), ...);
    return id;
  }
  static std::string uuid() { return SecureRandom::uuidV4(); }
};

}  // namespace pelmo::entity
