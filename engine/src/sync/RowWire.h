// Copies between the records of the tables this terminal writes (sales, cashier shifts,
// daily reports, open orders, approval masters) and their wire rows, by field name.
//
// Each record field is paired with the wire field of the same name (or the one a rename
// names). Towards the wire, an unset text becomes the empty text, or "0" for the fields the
// caller lists (or another text it gives), and the state code "00"; unset numbers and flags stay at
// the wire default (0, false); the listed fields are left unset. From the wire, every paired field
// is taken as it stands (absent values read as the wire default). Fields without a partner are
// skipped both ways.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Database/Entity/ApprovalMaster.h"
#include "Database/Entity/ApprovalSrLog.h"
#include "Database/Entity/CashdrawCashInOutHistory.h"
#include "Database/Entity/CashierBankHistory.h"
#include "Database/Entity/CashierBankHistoryBill.h"
#include "Database/Entity/DailyReportHistory.h"
#include "Database/Entity/DailyReportHistoryPayments.h"
#include "Database/Entity/OrderHistory.h"
#include "Database/Entity/OrderHistoryDiscount.h"
#include "Database/Entity/OrderHistoryItem.h"
#include "Database/Entity/OrderHistoryKitchenMemo.h"
#include "Database/Entity/SalesAccountHistory.h"
#include "Database/Entity/SalesAccountHistoryDetails.h"
#include "Database/Entity/SalesAccountHistoryTip.h"
#include "Database/Entity/SalesHistory.h"
#include "Database/Entity/SalesHistoryDiscount.h"
#include "Database/Entity/SalesHistoryItem.h"
#include "sync/FieldNames.h"

// clang-format off
#define PELMO_ROW_TABLES(X)                                    \
  X(SalesHistory, SL1_SLS_HIS)                                 \
  X(SalesHistoryItem, SL1_SLS_HIS_ITM)                         \
  X(SalesHistoryDiscount, SL1_SLS_HIS_DC)                      \
  X(SalesAccountHistory, SL1_SLS_ACC_HIS)                      \
  X(SalesAccountHistoryDetails, SL1_SLS_ACC_HIS_DTL)           \
  X(SalesAccountHistoryTip, SL1_SLS_ACC_HIS_TIP)               \
  X(CashdrawCashInOutHistory, BI1_CDRW_CASH_IO_HIS)            \
  X(CashierBankHistory, BI1_CSHR_BNK_HIS)                      \
  X(CashierBankHistoryBill, BI1_CSHR_BNK_HIS_BIL)              \
  X(DailyReportHistory, BI1_DAILY_RPT_HIS)                     \
  X(DailyReportHistoryPayments, BI1_DAILY_RPT_HIS_PAYMENTS)    \
  X(OrderHistory, OD1_ODR_HIS)                                 \
  X(OrderHistoryItem, OD1_ODR_HIS_ITM)                         \
  X(OrderHistoryKitchenMemo, OD1_ODR_HIS_KTCHN_MMO)            \
  X(OrderHistoryDiscount, OD1_ODR_HIS_DC)                      \
  X(ApprovalMaster, PA1_APPR_MASTER)                           \
  X(ApprovalSrLog, PA1_APPR_SRLOG)
// clang-format on

namespace pelmo::rowwire {

PELMO_DEFINE_FIELD_NAMES(PELMO_ROW_TABLES)

using Names = std::vector<std::string_view>;
using Renames = std::vector<std::pair<std::string_view, std::string_view>>;  // record, wire

struct Rules {
  Names zeroTexts{};                  // wire fields whose unset text travels as "0"
  Renames textDefaults{};             // wire fields whose unset text travels as the given one
  Names unset{};                      // wire fields left unset
  Renames renames{};                  // record field -> wire field of another name
  std::string_view stateCode = "00";  // an unset state code
};

// The pairing of one record type with one wire row type under one set of rules.
template <class R, class M>
class Pairing {
 public:
  explicit Pairing(const Rules& rules) {
    const auto* descriptor = M::descriptor();
    for (std::string_view field : FieldNames<R>::names) {
      std::string_view wire = field;
      for (const auto& [from, to] : rules.renames)
        if (from == field) wire = to;
      Slot slot;
      if (!contains(rules.unset, wire)) slot.field = descriptor->FindFieldByName(std::string(wire));
      if (contains(rules.zeroTexts, wire)) slot.textDefault = "0";
      if (wire == "stateCode") slot.textDefault = std::string(rules.stateCode);
      for (const auto& [name, text] : rules.textDefaults)
        if (name == wire) slot.textDefault = std::string(text);
      slots_.push_back(std::move(slot));
    }
  }

  void toWire(const R& record, M& row) const {
    const auto* reflection = M::GetReflection();
    std::size_t i = 0;
    R::forEachField(record, [&](const auto& value) {
      const Slot& slot = slots_[i++];
      const auto* field = slot.field;
      if (field == nullptr) return;
      using F = std::decay_t<decltype(value)>;
      using google::protobuf::FieldDescriptor;
      const auto type = field->cpp_type();
      if constexpr (std::is_same_v<F, std::optional<std::string>>) {
        if (type == FieldDescriptor::CPPTYPE_STRING)
          reflection->SetString(&row, field, value ? *value : slot.textDefault);
      } else if constexpr (std::is_same_v<F, std::string>) {
        if (type == FieldDescriptor::CPPTYPE_STRING)
          reflection->SetString(&row, field, value.empty() ? slot.textDefault : value);
      } else if constexpr (std::is_same_v<F, std::optional<std::int64_t>>) {
        const std::int64_t number = value.value_or(0);
        if (type == FieldDescriptor::CPPTYPE_INT32)
          reflection->SetInt32(&row, field, static_cast<std::int32_t>(number));
        else if (type == FieldDescriptor::CPPTYPE_INT64)
          reflection->SetInt64(&row, field, number);
        else if (type == FieldDescriptor::CPPTYPE_BOOL)
          reflection->SetBool(&row, field, number == 1);
        else if (type == FieldDescriptor::CPPTYPE_DOUBLE)
          reflection->SetDouble(&row, field, static_cast<double>(number));
      } else if constexpr (std::is_same_v<F, std::optional<double>>) {
        if (type == FieldDescriptor::CPPTYPE_DOUBLE)
          reflection->SetDouble(&row, field, value.value_or(0));
      } else if constexpr (std::is_same_v<F, std::optional<bool>> || std::is_same_v<F, bool>) {
        bool flag;
        if constexpr (std::is_same_v<F, bool>)
          flag = value;
        else
          flag = value.value_or(false);
        if (type == FieldDescriptor::CPPTYPE_BOOL) reflection->SetBool(&row, field, flag);
      }
    });
  }

  void fromWire(const M& row, R& record) const {
    const auto* reflection = M::GetReflection();
    std::string scratch;
    std::size_t i = 0;
    R::forEachField(record, [&](auto& value) {
      const auto* field = slots_[i++].field;
      if (field == nullptr) return;
      using F = std::decay_t<decltype(value)>;
      using google::protobuf::FieldDescriptor;
      const auto type = field->cpp_type();
      if constexpr (std::is_same_v<F, std::optional<std::string>> ||
                    std::is_same_v<F, std::string>) {
        if (type == FieldDescriptor::CPPTYPE_STRING)
          value = reflection->GetStringReference(row, field, &scratch);
      } else if constexpr (std::is_same_v<F, std::optional<std::int64_t>>) {
        if (type == FieldDescriptor::CPPTYPE_INT32)
          value = reflection->GetInt32(row, field);
        else if (type == FieldDescriptor::CPPTYPE_INT64)
          value = reflection->GetInt64(row, field);
        else if (type == FieldDescriptor::CPPTYPE_BOOL)
          value = reflection->GetBool(row, field) ? 1 : 0;
      } else if constexpr (std::is_same_v<F, std::optional<double>>) {
        if (type == FieldDescriptor::CPPTYPE_DOUBLE) value = reflection->GetDouble(row, field);
      } else if constexpr (std::is_same_v<F, std::optional<bool>> || std::is_same_v<F, bool>) {
        if (type == FieldDescriptor::CPPTYPE_BOOL) value = reflection->GetBool(row, field);
      }
    });
  }

 private:
  struct Slot {
    const google::protobuf::FieldDescriptor* field = nullptr;
    std::string textDefault;
  };
  static bool contains(const Names& names, std::string_view name) {
    for (std::string_view n : names)
      if (n == name) return true;
    return false;
  }
  std::vector<Slot> slots_;
};

}  // namespace pelmo::rowwire
