// Test double of the order printing: records every printed document (its kind, printer,
// immediate flag and lines as item id and quantity) and every queue continuation, and can
// be told to fail its prints. Installs itself for its lifetime. Engine thread only.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "order/OrderPrinting.h"

namespace pelmo::testing {

class RecordingOrderPrinting final : public OrderPrinting {
 public:
  struct Printed {
    std::string document;  // "OrderBill" or "OrderKitchen"
    std::string printer;   // "receipt" or "kitchen"
    std::optional<bool> immediate;
    std::vector<std::pair<std::string, double>> lines;
    bool cancel = false;
  };

  RecordingOrderPrinting() : previous_(OrderPrinting::install(this)) {}
  ~RecordingOrderPrinting() override { OrderPrinting::install(previous_); }

  std::vector<Printed> printed;
  int nextPrints = 0;
  // When set, every print throws this text.
  std::optional<std::string> failure;

  void createBindOrderData(const OrderCheck&, const std::vector<OrderCheck::LinePtr>& lines,
                           bool cancel) override {
    source_.clear();
    for (const OrderCheck::LinePtr& line : lines)
      source_.emplace_back(line->itemId.value_or(""), line->quantity.value_or(0));
    cancel_ = cancel;
  }
  std::optional<Json> makeOrderBill() override { return document("OrderBill"); }
  std::optional<Json> makeOrderSummary() override { return document("OrderKitchen"); }
  void receiptPrint(const Json& document, std::optional<bool> immediate) override {
    print(document, "receipt", immediate);
  }
  void kitchenPrint(const Json& document) override { print(document, "kitchen", std::nullopt); }
  void nextPrint(bool, bool) override { ++nextPrints; }

 private:
  std::optional<Json> document(const std::string& kind) {
    if (source_.empty()) return std::nullopt;
    Json lines = Json::array();
    for (const auto& [itemId, quantity] : source_) lines.push_back({itemId, quantity});
    return Json{{"START", kind}, {"LINES", lines}, {"CANCEL", cancel_}};
  }
  void print(const Json& document, const std::string& printer, std::optional<bool> immediate) {
    if (failure) throw std::runtime_error(*failure);
    Printed entry{document["START"].get<std::string>(), printer, immediate, {},
                  document["CANCEL"].get<bool>()};
    for (const Json& line : document["LINES"])
      entry.lines.emplace_back(line[0].get<std::string>(), line[1].get<double>());
    printed.push_back(std::move(entry));
  }

  OrderPrinting* previous_;
  std::vector<std::pair<std::string, double>> source_;
  bool cancel_ = false;
};

}  // namespace pelmo::testing
