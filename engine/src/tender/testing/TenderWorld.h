// Test support for the tender domain: the sales world (fixed clock, items "TI" 11,000 tax
// included, "TA" 10,000 tax added, "TF" 5,000 tax-free, money at scale 0) with payment
// methods, the payment world's terminal simulator and recording platform (the card page
// answered with "tender.processPayment" at once), the "tender" slot served, and recording
// stand-ins for the uploads and the void-block question. Restores what it changed.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Database/BusinessLogic/testing/SalesWorld.h"
#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/CashierBankHistoryDao.h"
#include "Database/Dao/TemplateItemDao.h"
#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Util/BuildConfig.h"
#include "Util/ProcessValues.h"
#include "grpc/GRpcException.h"
#include "payment/testing/PaymentWorld.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"
#include "pelmo/PelmoPayApiPluginWindows.h"
#include "tender/Tender.h"

namespace pelmo::testing {

struct Answer {
  std::int64_t code = 0;
  std::string message;
  Json content;
};

class TenderWorld : public SalesWorld {
 protected:
  TenderWorld() : payments_(std::make_unique<PaymentWorld>()) {
    // The payment world brings its own database; the tender works on this one.
    onEngine([&] { posDatabaseSlot.set(db_); });
    method("PM-CASH", "001", "Cash", {{"TEMPLATE", "TPL-CASH"}});
    method("PM-CARD", "KRB209", "Card");
    method("PM-DUMMY", "100", "Demo card");
    method("PM-QR", "KZB201", "Local QR");
    onEngine([&] {
      tender::Tender::Neighbours& hooks = tender::Tender::neighbours();
      previousHooks_ = hooks;
      hooks.uploadSales = [this](bool) { ++uploads; };
      hooks.isVoidBlocked = [this](tender::VoidBlockQuery query) -> asio::awaitable<bool> {
        voidQueries.push_back(query);
        if (voidBlock.empty() || voidBlock.front() < 0) {
          if (!voidBlock.empty()) voidBlock.pop_front();
          throw GRpcException("UNAVAILABLE", "back office unreachable");
        }
        const bool blocked = voidBlock.front() > 0;
        voidBlock.pop_front();
        co_return blocked;
      };
      hooks.draw = [this] { return drawn; };
    });
    domain_ = std::make_unique<ScopedDomain>(
        "tender", std::shared_ptr<Domain>(tender::Tender::instance()));
    cashierInEmployeeId.reset();
    currentCashdrawSectionCode = "01";
    onEngine([] { OperationBL::instance().setNetworkCheckTime(""); });
  }
  ~TenderWorld() override {
    if (inProcess_)
      onEngine([&] {
        PelmoPayApiPluginWindows::registerDriver(payment::ReqVestranPtrm::kVanCode, {});
        PelmoPayApiPluginWindows::registerDriver(payment::ReqDummy::kVanCode, {});
        PelmoPayApiPlatform::setInstance(payments_->platform);
      });
    domain_.reset();
    onEngine([&] { tender::Tender::neighbours() = previousHooks_; });
    payments_.reset();
    cashierInEmployeeId.reset();
    currentCashdrawSectionCode = "01";
    BuildConfig::IS_ZUVRA = false;
    onEngine([] { OperationBL::instance().setNetworkCheckTime(""); });
  }

  // A store payment method `id` of payment type `type`, offered by this terminal; the
  // properties go to the method's property names and data fields.
  void method(const std::string& id, const std::string& type, const std::string& name,
              const std::vector<std::pair<std::string, std::string>>& properties = {},
              bool offered = true) {
    entity::BasicData header;
    header.basicDataId = "B-PAY_MTHD";
    header.basicDataCodeName = "PAY_MTHD";
    db_->basicDataDao().insertOne(header);
    entity::BasicDataItem item;
    item.basicDataItemId = id;
    item.basicDataId = header.basicDataId;
    item.basicDataItemCodeName = type;
    item.basicDataItemName = name;
    item.basicDataItemSerialNumber = ++methodSerial_;
    item.data1 = "1";
    std::string names;
    int index = 3;
    for (const auto& [key, value] : properties) {
      names += (names.empty() ? "" : "|") + key;
      if (auto* field = DataFields::at(item, index++)) *field = value;
    }
    if (!names.empty()) item.data2 = names;
    db_->basicDataItemDao().insertOne(item);
    if (!offered) return;
    entity::StoreTerminalBasicData group;
    group.storeTerminalBasicDataId = "G-PAY";
    group.storeTerminalBasicDataCodeName = "PAY";
    group.storeTerminalId = kTerminalId;
    db_->storeTerminalBasicDataDao().insertOne(group);
    entity::StoreTerminalBasicDataItem row;
    row.storeTerminalBasicDataItemId = "I-PAY-" + id;
    row.storeTerminalBasicDataId = group.storeTerminalBasicDataId;
    row.storeTerminalBasicDataItemCodeName = id;
    row.storeTerminalBasicDataItemName = "Terminal " + name;
    row.storeTerminalBasicDataItemSerialNumber = methodSerial_;
    row.data1 = "1";
    db_->storeTerminalBasicDataItemDao().insertOne(row);
  }

  void storeTemplateItem(const std::string& id, const std::string& text) {
    entity::TemplateItem row;
    row.templateItemId = id;
    row.name = "N-" + id;
    row.template_ = text;
    row.cut = "1";
    row.stateCode = "00";
    db_->templateItemDao().insertOne(row);
  }

  // One command through the facade, as the app sees it.
  Answer call(const std::string& command, const Json& params = Json::object()) {
    const Json answer = answerOf([&] { return Pelmo::invoke(command, params); });
    Answer out;
    if (answer.is_null()) return out;
    out.code = answer["common"]["resCode"].get<std::int64_t>();
    const Json& message = answer["common"]["resMessage"];
    out.message = message.is_string() ? message.get<std::string>() : "";
    out.content = answer.contains("content") ? answer["content"] : Json();
    return out;
  }
  Answer pay(const OrderCheck& check, const std::string& method, double amount,
             Json extra = Json::object()) {
    Json params = {{"orderId", *check.orderHistory->id},
                   {"paymentMethodCode", method},
                   {"amount", amount},
                   {"currency", "KR"}};
    params.update(extra);
    return call("tender.approvePayment", params);
  }

  // The simulator approves the next card exchange with this card number.
  void approveNextCard() {
    payments_->sim.QueueScript(std::string("set:0091=") + TestPayPlatform::kCardNumber +
                               " ack reply read dle hold");
  }

  std::vector<Payment> allPayments() {
    return onEngine([&] { return db_->salesAccountHistoryDao().findAllByReceiptNo(""); });
  }
  std::optional<Sale> saleById(const std::string& id) {
    return onEngine([&] { return db_->salesHistoryDao().findById(id); });
  }
  std::size_t rows(const std::string& table) {
    return onEngine([&] { return count(table); });
  }

  PaymentWorld& payments() { return *payments_; }

  // Card exchanges through the engine's own platform implementation (which writes the
  // approval rows) instead of the recording one, until the end of the test.
  void useInProcessPlatform() {
    onEngine([&] {
      PelmoPayApiPluginWindows::registerWith();
      payment::VanDrivers::registerWithPlatform();
    });
    inProcess_ = true;
  }

  // A stored sale of the given line amounts (quantity 1 each, item "TI") paid by one payment
  // of `method` (its type as section) with a receipt number.
  struct SeededSale {
    Sale sale;
    std::vector<SaleLine> lines;
    Payment payment;
  };
  SeededSale seedSale(std::int64_t number, const std::vector<double>& amounts,
                      const std::string& method = "PM-CASH", const std::string& type = "001") {
    return onEngine([&] {
      double total = 0;
      for (double amount : amounts) total += amount;
      SeededSale seeded;
      seeded.sale = sale(number, total);
      std::int64_t serial = 0;
      for (double amount : amounts) seeded.lines.push_back(saleLine(seeded.sale, ++serial, amount));
      seeded.payment = salePayment(seeded.sale, 1, total, 0, type);
      seeded.payment.paymentMethodCode = method;
      seeded.payment.receiptNumber = std::string(kDay) + "9" + std::to_string(number);
      seeded.payment.approvalDatePrimaryPattern = "20260305102030";
      db_->salesAccountHistoryDao().updateOne(seeded.payment);
      return seeded;
    });
  }

  int uploads = 0;
  std::deque<int> voidBlock;  // per question: 1 blocked, 0 not, -1 unreachable; empty unreachable
  std::vector<tender::VoidBlockQuery> voidQueries;
  int drawn = 0;

 private:
  std::unique_ptr<PaymentWorld> payments_;
  std::unique_ptr<ScopedDomain> domain_;
  std::int64_t methodSerial_ = 0;
  bool inProcess_ = false;
  tender::Tender::Neighbours previousHooks_;
};

}  // namespace pelmo::testing
