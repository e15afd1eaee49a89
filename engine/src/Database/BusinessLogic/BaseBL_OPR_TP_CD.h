// The operation type of orders, sales, payments, items and item groups (column
// `OPR_TP_CD`): exactly two shared immutable values, sell ("0") and buy ("1").
#pragma once

#include <string>
#include <string_view>

namespace pelmo {

class BaseBL_OPR_TP_CD {
 public:
  static const BaseBL_OPR_TP_CD OPERATION_TYPE_SELL;
  static const BaseBL_OPR_TP_CD OPERATION_TYPE_BUY;

  const std::string& getCode() const { return code_; }
  // The value of a code: sell for "0", buy for "1", nullptr for anything else.
  static const BaseBL_OPR_TP_CD* getType(std::string_view code);

  BaseBL_OPR_TP_CD(const BaseBL_OPR_TP_CD&) = delete;
  BaseBL_OPR_TP_CD& operator=(const BaseBL_OPR_TP_CD&) = delete;

 private:
  explicit BaseBL_OPR_TP_CD(std::string code) : code_(std::move(code)) {}
  std::string code_;
};

}  // namespace pelmo
