// The builder of binding maps: a create operation makes one business record the current
// print source and refills the common block (store data, messages, captions); `getMap` adds
// the keys of that source. The print service then adds the template group and item rows.
// The map handed out is the builder's own: render it before the builder is used again.
// One process-wide instance; engine thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Database/Entity/OrderHistoryItem.h"
#include "Database/Entity/SalesAccountHistory.h"
#include "Database/Entity/SalesHistory.h"
#include "Database/Entity/SalesHistoryItem.h"
#include "Database/BusinessLogic/us/ResVan.h"
#include "Database/Model/OrderCheck.h"
#include "ext/webkassa/WebKassaMessages.h"
#include "pelmo/Json.h"

namespace pelmo::serviceprint {

class PrintMapData {
 public:
  static PrintMapData& instance();

  // Makes the order (and the lines to print) the source; the cancel sheet with `isRefund`.
  void createBindOrderData(const OrderCheck& check,
                           const std::vector<entity::OrderHistoryItem>& lines, bool isRefund);
  // Makes the payment line and its sale lines the source.
  void createReceiptData(std::optional<entity::SalesAccountHistory> payment,
                         std::vector<entity::SalesHistoryItem> lines);
  Json& getMap();
  // The same with the payment's order lines as the lines to print (receipts right after a
  // payment list the order's lines).
  void createReceiptData(std::optional<entity::SalesAccountHistory> payment,
                         std::vector<entity::OrderHistoryItem> orderLines);
  // Makes a closed cashier shift's totals the source; the keys land at once. An input
  // without one of its four total lists throws.
  void createFinishBusinessData(const Json& data);
  // The card-failure receipt of a terminal result; the caller clears the source first
  // (`createReceiptData` without a payment).
  Json getReceiptMap(const std::string& receiptNo, const ResVan& result);
  // Adds the reward keys of the current payment's sale (a "DAT_8" object) to the map.
  void setRewardQR();
  // Replaces the raw terminal message by the user text of its result code.
  static void transformForOpenWay(Json& map);
  // The fiscal ticket of a check sent to the fiscal register and its reply: the common block
  // and the ticket keys, "START" "Receipt". A reply whose data lacks the cash box or its
  // data operator throws. The caller adds "PAY_METHOD_CD".
  Json& getWebKassaReceiptMap(const webkassa::CheckOperationRequest& request,
                              const webkassa::CheckOperationResponse& response, bool isCopy);
  // The X or Z report of the fiscal register's reply: the common block and, when the reply
  // has data, the report keys and "START" "Receipt".
  Json& getXZReportMap(const webkassa::ZXReportResponse& response);
  // Makes a sale paid in several parts the source of its payment receipt.
  void createPaymentReceiptData(entity::SalesHistory sale,
                                std::vector<entity::SalesHistoryItem> lines);
  // The payment receipt map; a new empty map without a current sale. A sale without
  // payment lines throws.
  Json getPaymentMap();
  void setReceiptSubTitle(std::optional<std::string> title) { receiptSubTitle_ = std::move(title); }
  void setReceivedAmount(double amount) { receivedAmount_ = amount; }
  void setChangeAmount(double amount) { changeAmount_ = amount; }
  const std::vector<entity::SalesHistoryItem>& saleLines() const { return saleLines_; }
  void setCopy() { isCopy_ = true; }
  void setSimple(bool simple) { bindData_["IS_SIMPLE"] = simple ? "1" : "0"; }

  // The lines of the current source.
  const std::vector<entity::OrderHistoryItem>& orderLines() const { return orderLines_; }

 private:
  void initCommonData();
  void addOrderKeys();
  void addReceiptKeys();
  void addPaymentReceiptKeys();

  std::optional<OrderCheck> orderCheck_;
  std::shared_ptr<entity::OrderHistory> orderHistory_;
  std::vector<entity::OrderHistoryItem> orderLines_;
  std::optional<entity::SalesAccountHistory> payment_;
  std::optional<entity::SalesHistory> sale_;
  std::vector<entity::SalesHistoryItem> saleLines_;
  std::optional<std::string> receiptSubTitle_;
  double receivedAmount_ = 0;
  double changeAmount_ = 0;
  Json bindData_ = Json::object();
  bool isRefund_ = false;
  bool isCopy_ = false;
};

}  // namespace pelmo::serviceprint
