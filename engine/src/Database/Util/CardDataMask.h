// Keeps card data out of what the terminal's answers leave in the database and in uploads.
//
// Card numbers are masked as receipts mask them: the first 6 characters, "******", then the
// text from its 13th character on (a text shorter than 12 characters once trimmed is only
// trimmed, so phone numbers and business numbers pass). Track data, signature images, PIN
// blocks and keys are removed.
//
// `scrubText` understands the shapes these answers take:
//   - a JSON object or list (a driver's result map): entries keyed like a card number are
//     masked, entries keyed like card/track/signature data are removed, at any depth;
//   - telegram log lines "NAME (dddd) = value": card-number fields (0050, 0091) are masked,
//     signature image (0055), password (0053) and working-key (0012) lines are removed;
//   - "key=value" pairs separated by ";" or line feeds, with the same key rules as JSON.
// Anything else passes unchanged, and a text that holds none of these comes back as it was,
// byte for byte. Masking is idempotent. Pure functions; any thread; throws nothing beyond
// allocation.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelmo::entity {
struct SalesAccountHistory;
struct SalesAccountHistoryDetails;
struct ApprovalMaster;
struct ApprovalSrLog;
}  // namespace pelmo::entity

namespace pelmo {

class CardDataMask {
 public:
  // The receipt mask of a card number; none gives the empty text.
  static std::string maskCardNumber(std::optional<std::string_view> text);
  static std::string scrubText(std::string_view text);
  // scrubText(value.dump()), worked out on the value instead of on its text.
  static std::string scrubbedDump(const nlohmann::ordered_json& value);

  // Whether a map key names a card number, or data that is never kept.
  static bool isCardNumberKey(std::string_view key);
  static bool isDroppedKey(std::string_view key);

  // The record's fields that can carry a terminal's answer, scrubbed in place. Unset fields
  // stay unset. An approval's device code is masked only when it looks like a card number
  // (digits, perhaps already masked or grouped); other drivers' identifiers stay as written.
  static void scrub(entity::SalesAccountHistory& payment);
  static void scrub(entity::SalesAccountHistoryDetails& details);
  static void scrub(entity::ApprovalMaster& approval);
  static void scrub(entity::ApprovalSrLog& log);

  // Scrubbed copies, for write paths that take their records by reference.
  template <class R>
  static R scrubbed(R record) {
    scrub(record);
    return record;
  }
  template <class R>
  static std::vector<R> scrubbed(std::span<const R> records) {
    std::vector<R> copies(records.begin(), records.end());
    for (R& record : copies) scrub(record);
    return copies;
  }
};

}  // namespace pelmo
