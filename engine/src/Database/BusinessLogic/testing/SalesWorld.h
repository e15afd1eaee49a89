// Test support for the sales logic: the order world (fixed clock 2026-03-05 10:20:30, the
// items "TI" 11,000 tax included, "TA" 10,000 tax added, "TF" 5,000 tax-free, money at scale
// 0) plus stored orders, card results, stored sales with lines, discounts and payments,
// and readers of the sales and drawer tables.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Database/BusinessLogic/OrderBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/Dao/CashdrawCashInOutHistoryDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryDiscountDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Util/BuildConfig.h"
#include "order/testing/OrderWorld.h"

namespace pelmo::testing {

// Adds stored orders and hand-built sales rows to the order world, plus readers that sort rows by
// serial number for stable checks.
class SalesWorld : public OrderWorld {
 protected:
  using Payment = entity::SalesAccountHistory;
  using Detail = entity::SalesAccountHistoryDetails;
  using Sale = entity::SalesHistory;
  using SaleLine = entity::SalesHistoryItem;

  // The kiosk flag is a global set to true on both entry and exit, so a test that changes it
  // cannot leak the change into the next test.
  SalesWorld() { BuildConfig::IS_KIOSK = true; }
  ~SalesWorld() override { BuildConfig::IS_KIOSK = true; }

  SaleBL& sales = SaleBL::instance();

  // A stored order on `tableId` of one line per item id, recalculated.
  OrderCheck order(const std::vector<std::string>& itemIds, const std::string& tableId = "9000") {
    OrderCheck check = OrderBL::instance().createNewOrderCheck(
        tableId, "BS102", BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL);
    for (const std::string& id : itemIds) {
      entity::Item item = *db_->itemDao().findById(id);
      item.qty = 1;
      check.addOrderItem(item);
    }
    check.recalcOrder();
    OrderBL::instance().saveOrder(check);
    return check;
  }
  // A card approval of `amount` (supply value) and `tax`.
  static ResVan card(double amount, double tax) {
    ResVan van;
    van.amount = amount;
    van.tax = tax;
    van.appNo = "A1";
    van.transactionNo = "T1";
    van.paymentMethodCode = "PM-CARD";
    van.ctName = "Issuer";
    van.aqName = "Acquirer";
    van.vanResMsg = "rrn=1;";
    van.vanPrintMsg = "printed";
    van.trType = "D1";
    van.trCode = "00";
    van.issueType = "1";
    return van;
  }

  // Keys are set before `createId`, and `updateTime` runs just before the insert. Supply amount
  // equals the total, and `checkLink` is the day followed by "777".
  Sale sale(std::int64_t number, double total, const std::string& day = kDay) {
    Sale row;
    row.commonDate = day;
    row.saleSerialNumber = number;
    row.createId();
    row.checkLink = day + "777";
    row.totalAmount = total;
    row.supplyAmount = total;
    row.operationTypeCode = "0";
    row.updateTime();
    db_->salesHistoryDao().insertOne(row);
    return row;
  }
  // Splits a tax-included amount: 11,000 gives tax 1,000 and supply value 10,000. A cancel serial
  // marks the line cancelled, and `paidBy` defaults to 0.
  SaleLine saleLine(const Sale& owner, std::int64_t serial, double amount,
                    std::optional<std::int64_t> cancelSerial = std::nullopt,
                    std::int64_t paidBy = 0) {
    SaleLine row;
    row.commonDate = owner.commonDate;
    row.saleSerialNumber = owner.saleSerialNumber;
    row.itemSerialNumber = serial;
    row.createId();
    row.itemId = "TI";
    row.quantity = 1;
    row.price = amount;
    row.supplyAmount = amount;
    row.supplyValue = amount - amount / 11;
    row.taxAmount0 = amount / 11;
    row.cancelSerialNumber = cancelSerial;
    row.menuPaymentSerialNumber = paidBy;
    row.updateTime();
    db_->salesHistoryItemDao().insertOne(row);
    return row;
  }
  // Supply value is total minus tax, e.g. 11,000 and 1,000 give 10,000. The identification code
  // depends on whether the section is "001".
  Payment salePayment(const Sale& owner, std::int64_t serial, double total, double tax,
                      const std::string& section = "002", const std::string& type = "1") {
    Payment row;
    row.commonDate = owner.commonDate;
    row.saleSerialNumber = owner.saleSerialNumber;
    row.salesAccountSerialNumber = serial;
    row.createId();
    row.totalAmount = total;
    row.taxAmount = tax;
    row.supplyValue = total - tax;
    row.approvalTypeCode = type;
    row.paymentSectionCode = section;
    row.cashReceiptIdentifyTypeCode = section == "001" ? "C" : "CC";
    row.cancelSerialNumber = "";
    row.paymentOption = "03";
    row.saleTransmitYn = true;
    row.updateTime();
    db_->salesAccountHistoryDao().insertOne(row);
    return row;
  }
  // The DAO's order is not relied on; rows are sorted by item serial number, which every row must
  // have because it is dereferenced.
  std::vector<SaleLine> linesOf(const std::string& day, std::int64_t sale) {
    auto rows = db_->salesHistoryItemDao().findAllBySale(day, sale);
    std::sort(rows.begin(), rows.end(), [](const SaleLine& a, const SaleLine& b) {
      return *a.itemSerialNumber < *b.itemSerialNumber;
    });
    return rows;
  }
  std::vector<std::int64_t> numbersOf(const std::string& day, std::int64_t sale) {
    std::vector<std::int64_t> numbers;
    for (const SaleLine& line : linesOf(day, sale)) numbers.push_back(*line.itemSerialNumber);
    return numbers;
  }
  // Sorted by account serial number, which must be set on every row.
  std::vector<Payment> paymentsOf(const std::string& day, std::int64_t sale) {
    auto rows = db_->salesAccountHistoryDao().findAllBySale(day, sale);
    std::sort(rows.begin(), rows.end(), [](const Payment& a, const Payment& b) {
      return *a.salesAccountSerialNumber < *b.salesAccountSerialNumber;
    });
    return rows;
  }
  std::optional<Detail> detailOf(const std::string& id) {
    return db_->salesAccountHistoryDetailsDao().findById(id);
  }
  // Counts of the six sales tables and the drawer log, to show that nothing was written.
  std::vector<std::size_t> salesCounts() {
    return {count("SL1_SLS_HIS"),         count("SL1_SLS_HIS_ITM"),
            count("SL1_SLS_HIS_DC"),      count("SL1_SLS_ACC_HIS"),
            count("SL1_SLS_ACC_HIS_DTL"), count("BI1_CDRW_CASH_IO_HIS"),
            count("OD1_ODR_HIS_ITM")};
  }
};

}  // namespace pelmo::testing
