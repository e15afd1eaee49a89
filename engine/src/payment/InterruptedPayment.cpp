#include "payment/InterruptedPayment.h"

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

struct Marker {
  std::string transactionNo;  // empty when unreadable
  std::string orderId;
  std::string raw;  // the stored values as text when unreadable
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
    marker.orderId = data ? *data : std::string();
    return marker;
  }
  nlohmann::json shown = nlohmann::json::object();
  shown["transactionNo"] = storedJson(stored.number);
  shown["transactionData"] = storedJson(stored.data);
  marker.raw = shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (marker.raw.size() > kMaxRawMarker) marker.raw.resize(kMaxRawMarker);
  return marker;
}

// Whether a payment line already carries the transaction: its outcome was recorded, and
// only the marker's clearing was cut off.
bool recorded(const std::string& transactionNo) {
  return posDatabaseSlot.hasValue() &&
         posDatabaseSlot.get().salesAccountHistoryDao().existsByApprovalTransactionNo(
             transactionNo);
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

// ", amount A, time T[, approval number N]" from the approval log of the transaction.
std::string approvalDetails(const std::string& transactionNo) {
  std::string amount, time, approval;
  if (posDatabaseSlot.hasValue()) {
    auto rows = posDatabaseSlot.get().database().prepare(
        "SELECT AMOUNT, START_TIME, APPR_NO FROM PA1_APPR_MASTER WHERE APPR_TR_NO = ?1 "
        "ORDER BY TRAN_TYPE");
    rows->bindText(1, transactionNo);
    auto column = [&rows](int index) {
      return rows->columnType(index) == 5 ? std::string() : std::string(rows->columnText(index));
    };
    while (rows->step()) {
      if (amount.empty()) amount = column(0);
      if (time.empty()) time = column(1);
      if (approval.empty()) approval = column(2);
    }
  }
  std::string out = ", amount " + (amount.empty() ? std::string("unknown") : amount) + ", time " +
                    (time.empty() ? std::string("unknown") : localTime(time));
  if (!approval.empty()) out += ", approval number " + approval;
  return out;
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
    std::string record = std::string(kRecordText) + ": ";
    if (marker->raw.empty()) {
      record += "order id " + (marker->orderId.empty() ? std::string("unknown") : marker->orderId) +
                ", " + key + approvalDetails(marker->transactionNo);
    } else {
      record += key;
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

}  // namespace pelmo::payment
