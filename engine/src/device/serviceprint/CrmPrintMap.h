// Plain-text renderings of the fiscal register's documents, which the fiscal commands return
// to the app: the fiscal ticket of a check and the X/Z report, each from its binding map
// (PrintMapData::getWebKassaReceiptMap / getXZReportMap).
//
// Every call renders only the map it is given, from an empty text. A required entry or
// receipt-language term that is missing throws std::runtime_error naming it. Stateless;
// engine thread (the terms are the process-wide receipt terms).
#pragma once

#include <optional>
#include <string>

#include "pelmo/Json.h"

namespace pelmo::serviceprint {

// One text that grows.
class StringBuilder {
 public:
  StringBuilder& append(std::string_view text) {
    text_.append(text);
    return *this;
  }
  const std::string& toString() const { return text_; }

 private:
  std::string text_;
};

// Readers of binding-map entries.
class MapUtils {
 public:
  // The text form of the value: a text as it is, an integer in decimal, a real number with
  // a fraction ("2.0"), a flag "true"/"false"; none when absent or none.
  static std::optional<std::string> getString(const Json& map, const std::string& key);
  // The value under "PAYMENT_LIST"; none when absent.
  static std::optional<Json> getObject(const Json& map);
  // "IS_COPY" as a flag: a boolean as it is, a number when its whole part is not 0, a text
  // when it is "1" or "true"; none when absent or of another kind.
  static std::optional<bool> getbool(const Json& map);
};

class CrmPrintMap {
 public:
  // The fiscal ticket's text; empty for none.
  static std::string parseTicketMap(const std::optional<Json>& map);
  // The X/Z report's text; empty for none.
  static std::string parseReportMap(const std::optional<Json>& map);
  // The block of one operation type of a report.
  static void makeXZReportPayment(StringBuilder& builder, const Json& operation,
                                  const std::string& title);
};

}  // namespace pelmo::serviceprint
