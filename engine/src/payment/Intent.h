// Payment intents: one payment operation (approval, cancel, cash receipt, terminal-data
// query, reconciliation, bring-to-front) on its way to its executor, and the executor's
// reply. Both sides exchange them as JSON objects with snake-case keys; the approval master
// rows store the same keys and value forms.
//
// Plain values; every field is optional and an absent field is left out of the JSON. Key
// order is part of the format: the header writes its fourteen keys in a fixed order, a
// reply content writes its fifteen reply keys before the request keys. Reading a message
// whose value has the wrong kind (a number where a text belongs, a text where a map
// belongs) throws std::invalid_argument naming the key; amounts accept numbers and texts.
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>

#include "pelmo/Json.h"

namespace pelmo::payment {

using OptText = std::optional<std::string>;
using OptJson = std::optional<Json>;

struct IntentCommon {
  OptText target_package, target_name, target_svc, target_api, authorization, source_svc,
      source_ver, source_addr, req_timestamp, language_code, tran_no, res_timestamp, res_code,
      res_message;

  Json toJson() const;
  static IntentCommon fromJson(const Json& json);
  bool operator==(const IntentCommon&) const = default;
};

struct IntentContentRequest {
  OptText appr_type, tran_type, total_amount, price, tax, tip, tax_exempt, appro_tr_no, appro_no,
      appro_date, print_yn, currency;
  OptJson param;
  OptText req_idx, req_total;

  Json toJson() const;
  static IntentContentRequest fromJson(const Json& json);
  // The amount as the POS side writes it: a real number with at least one decimal ("1000.0").
  static std::string amountText(double amount);
  bool operator==(const IntentContentRequest&) const = default;

 protected:
  void writeTo(Json& out) const;
  void readFrom(const Json& json);
};

struct IntentContentResponse : IntentContentRequest {
  OptText result_code, result_msg, appro_amount, org_appro_no, org_appro_date, device_code,
      device_name, acquirer_code, acquirer_name, issuer_code, issuer_name;
  OptJson print_msg1, shop_info, approval_res, etc;

  Json toJson() const;
  static IntentContentResponse fromJson(const Json& json);
  // A reply started from its request: the type codes, the print flag and the split counters.
  static IntentContentResponse fromRequest(const IntentContentRequest& request);
  // Every field the other has (print lines excepted) replaces this one's.
  void merge(const IntentContentResponse& other);
  bool operator==(const IntentContentResponse&) const = default;
};

struct IntentRequest {
  std::optional<IntentCommon> common;
  std::optional<IntentContentRequest> content;

  Json toJson() const;
  static IntentRequest fromJson(const Json& json);
};

struct IntentResponse {
  std::optional<IntentCommon> common;
  std::optional<IntentContentResponse> content;

  Json toJson() const;
  static IntentResponse fromJson(const Json& json);
};

}  // namespace pelmo::payment
