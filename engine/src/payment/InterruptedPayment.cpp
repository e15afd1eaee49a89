#include "payment/InterruptedPayment.h"

#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "Database/BusinessLogic/TraceBL.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Connection.h"
#include "Util/KeyValueBox.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"

namespace pelmo::payment {
namespace {

constexpr const char* kTag = "InterruptedPayment";
// The most of an unreadable marker the record shows: the record stays one trace line.
constexpr std::size_t kMaxRawMarker = 300;

bool isTransactionNumber(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// What the marker says ran.
enum class Ran {
  kApproval,  // a card payment of an order
  kVoid,
  kRefund,
  kCancel,  // a void or a refund, from a marker written before cancels were described
};

struct Marker {
  std::string transactionNo;  // empty when unreadable
  Ran ran = Ran::kApproval;
  std::string orderId;     // of an approval
  std::string receiptNo;   // the payment a cancel gives back
  std::string amount;      // what a cancel asked the terminal for; empty when not said
  std::string approvalNo;  // the payment's own, of a cancel; empty when not said
  std::string raw;         // the stored values as text when unreadable
};

bool isBlank(const std::optional<KeyValueBox::Value>& value) {
  if (!value) return true;
  const std::string* text = std::get_if<std::string>(&*value);
  return text && text->empty();
}

nlohmann::json storedJson(const std::optional<KeyValueBox::Value>& value) {
  if (!value) return nullptr;
  return nlohmann::json::parse(KeyValueBox::storedText(*value), nullptr, false);
}

std::string textOf(const nlohmann::json& map, const char* key) {
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return std::string();
  return found->is_string() ? found->get<std::string>() : found->dump();
}

// The data of a cancel's marker (`cancelMarker`) into `marker`; false when it is not one.
bool readCancel(const std::string& data, Marker& marker) {
  const nlohmann::json map = nlohmann::json::parse(data, nullptr, false);
  if (!map.is_object()) return false;
  const std::string cancel = textOf(map, "cancel");
  const std::string receiptNo = textOf(map, "receiptNo");
  if ((cancel != "void" && cancel != "refund") || receiptNo.empty()) return false;
  marker.ran = cancel == "void" ? Ran::kVoid : Ran::kRefund;
  marker.receiptNo = receiptNo;
  marker.amount = textOf(map, "amount");
  marker.approvalNo = textOf(map, "approvalNo");
  return true;
}

// The marker as the preferences hold it; none when no transaction is running. A box the
// preferences could not read at all was set aside by them and counts as empty.
std::optional<Marker> readMarker(const MyPrefs& prefs) {
  const MyPrefs::StoredTransaction stored = prefs.storedTransaction();
  if (isBlank(stored.number) && isBlank(stored.data)) return std::nullopt;
  Marker marker;
  const std::string* number = stored.number ? std::get_if<std::string>(&*stored.number) : nullptr;
  const std::string* data = stored.data ? std::get_if<std::string>(&*stored.data) : nullptr;
  if (number && isTransactionNumber(*number) && (!stored.data || data)) {
    marker.transactionNo = *number;
    // An order id never begins with a brace: such data is a cancel's, or unreadable.
    if (!data || !data->starts_with("{")) {
      marker.orderId = data ? *data : std::string();
      return marker;
    }
    if (readCancel(*data, marker)) return marker;
  }
  nlohmann::json shown = nlohmann::json::object();
  shown["transactionNo"] = storedJson(stored.number);
  shown["transactionData"] = storedJson(stored.data);
  marker.raw = shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (marker.raw.size() > kMaxRawMarker) marker.raw.resize(kMaxRawMarker);
  marker.transactionNo.clear();
  return marker;
}

// Whether a payment line already carries the transaction: its outcome was recorded, and
// only the marker's clearing was cut off.
bool recorded(const std::string& transactionNo) {
  return posDatabaseSlot.hasValue() &&
         posDatabaseSlot.get().salesAccountHistoryDao().existsByApprovalTransactionNo(
             transactionNo);
}

// The payment line with exactly this receipt number; none when there is none (or several).
std::optional<entity::SalesAccountHistory> paymentOf(const std::string& receiptNo) {
  if (receiptNo.empty() || !posDatabaseSlot.hasValue()) return std::nullopt;
  try {
    auto rows = posDatabaseSlot.get().salesAccountHistoryDao().findAllByExactReceiptNo(receiptNo);
    if (rows.size() == 1) return std::move(rows.front());
  } catch (const dao::AmbiguousReceiptNumber&) {
  }
  return std::nullopt;
}

// A request time in milliseconds since the epoch as local time; other text as it is.
std::string localTime(const std::string& millis) {
  try {
    std::size_t used = 0;
    const long long value = std::stoll(millis, &used);
    if (used != millis.size()) return millis;
    const std::time_t seconds = static_cast<std::time_t>(value / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return millis;
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &local);
    char withMillis[40];
    std::snprintf(withMillis, sizeof withMillis, "%s.%03lld", out, value % 1000);
    return withMillis;
  } catch (const std::exception&) {
    return millis;
  }
}

// What the approval log holds of one transaction: its begin row and the reply row.
struct Logged {
  // The first non-empty value of each, begin row first.
  std::string requestType, amount, startTime, approvalNo;
  // The reply row's, when there is one.
  bool replied = false;
  std::string resCode, replyApprovalNo, approvalDate, resVan;

  bool approved() const {
    if (!replied) return false;
    try {
      std::size_t used = 0;
      const long long code = std::stoll(resCode, &used);
      return used == resCode.size() && code / 100 == 2;
    } catch (const std::exception&) {
      return false;
    }
  }
};

Logged loggedOf(const std::string& transactionNo) {
  Logged logged;
  if (!posDatabaseSlot.hasValue()) return logged;
  auto rows = posDatabaseSlot.get().database().prepare(
      "SELECT TRAN_TYPE, REQ_TYPE, AMOUNT, START_TIME, APPR_NO, RESCODE, APPR_DATE, APPR_TIME, "
      "RES_VAN FROM PA1_APPR_MASTER WHERE APPR_TR_NO = ?1 ORDER BY TRAN_TYPE");
  rows->bindText(1, transactionNo);
  auto column = [&rows](int index) {
    return rows->columnType(index) == 5 ? std::string() : std::string(rows->columnText(index));
  };
  auto first = [](std::string& into, std::string value) {
    if (into.empty()) into = std::move(value);
  };
  while (rows->step()) {
    first(logged.requestType, column(1));
    first(logged.amount, column(2));
    first(logged.startTime, column(3));
    first(logged.approvalNo, column(4));
    if (column(0) == "1" && !logged.replied) {
      logged.replied = true;
      logged.resCode = column(5);
      logged.replyApprovalNo = column(4);
      logged.approvalDate = column(6) + column(7);
      logged.resVan = column(8);
    }
  }
  return logged;
}

std::string orUnknown(const std::string& text) {
  return text.empty() ? std::string("unknown") : text;
}

std::string timeOf(const Logged& logged) {
  return logged.startTime.empty() ? std::string("unknown") : localTime(logged.startTime);
}

// A marker of an approval from before cancels were described may be a cancel's: its
// approval log row asked for a cancel, or its data is a stored payment's receipt number.
void recognizeOldCancel(Marker& marker, const Logged& logged) {
  if (marker.ran != Ran::kApproval || marker.orderId.empty()) return;
  if (logged.requestType != "C" && !paymentOf(marker.orderId)) return;
  marker.ran = Ran::kCancel;
  marker.receiptNo = std::move(marker.orderId);
  marker.orderId.clear();
}

std::string cancelRecord(const Marker& marker, const std::string& key, const Logged& logged) {
  const char* what = marker.ran == Ran::kVoid     ? InterruptedPayment::kVoidRecordText
                     : marker.ran == Ran::kRefund ? InterruptedPayment::kRefundRecordText
                                                  : "interrupted void or refund";
  std::string originalApproval = marker.approvalNo;
  if (originalApproval.empty())
    if (auto payment = paymentOf(marker.receiptNo))
      originalApproval = payment->paymentApprovalNumber.value_or("");
  std::string record =
      std::string(what) + ": receipt number " + marker.receiptNo + ", " + key + ", amount " +
      orUnknown(marker.amount.empty() ? logged.amount : marker.amount) +
      ", original approval number " + orUnknown(originalApproval) + ", time " +
      timeOf(logged);
  if (logged.approved() && !logged.replyApprovalNo.empty())
    record += ", cancel approval number " + logged.replyApprovalNo;
  return record;
}

std::string approvalRecord(const Marker& marker, const std::string& key, const Logged& logged) {
  std::string record =
      std::string(InterruptedPayment::kRecordText) + ": order id " + orUnknown(marker.orderId) +
      ", " + key + ", amount " + orUnknown(logged.amount) + ", time " +
      timeOf(logged);
  if (!logged.approvalNo.empty()) record += ", approval number " + logged.approvalNo;
  return record;
}

bool sameAmount(const std::string& text, double total) {
  try {
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    return used == text.size() && std::fabs(value - total) < 0.005;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::optional<std::string> InterruptedPayment::keep(const MyPrefs& prefs) noexcept {
  try {
    std::optional<Marker> marker = readMarker(prefs);
    if (!marker) return std::nullopt;
    if (marker->raw.empty() && recorded(marker->transactionNo)) return std::nullopt;
    // The part of the record that names this marker: a start that finds it stored has
    // already kept the record.
    const std::string key = marker->raw.empty()
                                ? "transaction number " + marker->transactionNo
                                : "unreadable marker " + marker->raw;
    TraceBL& trace = TraceBL::instance();
    if (trace.holds(key)) return std::nullopt;
    std::string record;
    if (!marker->raw.empty()) {
      record = std::string(kRecordText) + ": " + key;
    } else {
      const Logged logged = loggedOf(marker->transactionNo);
      recognizeOldCancel(*marker, logged);
      record = marker->ran == Ran::kApproval ? approvalRecord(*marker, key, logged)
                                             : cancelRecord(*marker, key, logged);
    }
    trace.keep("ERR", kTag, record);
    Log::e(kTag, record);
    return record;
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("The interrupted payment could not be kept: ") + error.what());
  } catch (...) {
    Log::e(kTag, "The interrupted payment could not be kept");
  }
  return std::nullopt;
}

std::string InterruptedPayment::cancelMarker(CancelKind kind, const std::string& receiptNo,
                                             const std::string& amount,
                                             const std::string& approvalNo) {
  nlohmann::ordered_json map = nlohmann::ordered_json::object();
  map["cancel"] = kind == CancelKind::kVoid ? "void" : "refund";
  map["receiptNo"] = receiptNo;
  map["amount"] = amount;
  map["approvalNo"] = approvalNo;
  return map.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<ApprovedCancel> InterruptedPayment::approvedVoid(const MyPrefs& prefs,
                                                               const std::string& receiptNo,
                                                               double total) noexcept {
  try {
    std::optional<Marker> marker = readMarker(prefs);
    if (!marker || !marker->raw.empty() || receiptNo.empty()) return std::nullopt;
    const Logged logged = loggedOf(marker->transactionNo);
    if (marker->ran == Ran::kApproval && marker->orderId == receiptNo && logged.requestType == "C")
      marker->ran = Ran::kCancel;  // an old marker: the amount tells a void from a refund
    else if (marker->ran != Ran::kVoid || marker->receiptNo != receiptNo)
      return std::nullopt;
    // Only a cancel of the whole payment that the terminal approved and nothing records.
    const std::string amount = marker->amount.empty() ? logged.amount : marker->amount;
    if (!sameAmount(amount, total) || !logged.approved() ||
        (!logged.requestType.empty() && logged.requestType != "C") ||
        recorded(marker->transactionNo))
      return std::nullopt;
    ApprovedCancel cancel;
    cancel.transactionNo = marker->transactionNo;
    cancel.approvalNo = logged.replyApprovalNo;
    cancel.approvalDate = logged.approvalDate;
    if (!logged.resVan.empty()) {
      Json result = Json::parse(logged.resVan, nullptr, false);
      if (result.is_object()) cancel.vanResult = std::move(result);
    }
    return cancel;
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("The approval log could not be read for the void of ") + receiptNo +
                     ": " + error.what());
  } catch (...) {
    Log::e(kTag, "The approval log could not be read for the void of " + receiptNo);
  }
  return std::nullopt;
}

}  // namespace pelmo::payment
