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
#include "Database/Model/OrderCheck.h"
#include "pelmo/Json.h"

namespace pelmo::serviceprint {

class PrintMapData {
 public:
  static PrintMapData& instance();

  // Makes the order (and the lines to print) the source; the cancel sheet with `isRefund`.
  void createBindOrderData(const OrderCheck& check,
                           const std::vector<entity::OrderHistoryItem>& lines, bool isRefund);
  Json& getMap();
  void setCopy() { isCopy_ = true; }
  void setSimple(bool simple) { bindData_["IS_SIMPLE"] = simple ? "1" : "0"; }

  // The lines of the current source.
  const std::vector<entity::OrderHistoryItem>& orderLines() const { return orderLines_; }

 private:
  void initCommonData();
  void addOrderKeys();

  std::optional<OrderCheck> orderCheck_;
  std::shared_ptr<entity::OrderHistory> orderHistory_;
  std::vector<entity::OrderHistoryItem> orderLines_;
  Json bindData_ = Json::object();
  bool isRefund_ = false;
  bool isCopy_ = false;
};

}  // namespace pelmo::serviceprint
