/*
 * Turns a stored open order into a completed sale inside one database transaction. The sale
 * header, the lines the order yields for payment, its discounts, and each payment not already
 * marked deleted (with its detail row) are copied under the new sale's key. The order's own
 * payment and detail rows are marked deleted, and cash-drawer rows are re-linked to the copies.
 * Outside kiosk mode the order's rows are then removed, and a deletion is recorded when order sync
 * is on. The table is released or left alone. `finalize` pushes that deletion only after
 * `_finalize` has committed.
 */
#include "Database/BusinessLogic/OrderFinalizerBL.h"

#include <algorithm>
#include <cstdio>

#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/BusinessLogic/TableBL.h"
#include "Database/Dao/OrderHistoryDao.h"
#include "Database/Dao/OrderHistoryDiscountDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/OrderHistoryKitchenMemoDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Dao/SalesHistoryDiscountDao.h"
#include "Database/Dao/TableProcessDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/BuildConfig.h"
#include "Util/TLog.h"

namespace pelmo {
namespace {

constexpr std::string_view kTag = "OrderFinalizerBL";
const std::string kDeleted = "99";

std::string withoutUnderscores(std::string text) {
  std::erase(text, '_');
  return text;
}

std::string pagerText(std::int64_t pager) {
  char buffer[32];
  // Pads to at least four digits without truncating: 7 gives "0007", 12345 gives "12345", and -5
  // gives "-005".
  std::snprintf(buffer, sizeof buffer, "%04lld", static_cast<long long>(pager));
  return buffer;
}

// Fills a freshly numbered sale (taken by value) from the order's totals and keeps the sale's own
// date and serial number.
entity::SalesHistory saleHeader(entity::SalesHistory sale, const entity::OrderHistory& order,
                                const std::optional<std::string>& identityNumber) {
  // The order id joins day and number with "_", so the link is the two run together: day "X" and
  // number 12 give "X12".
  sale.checkLink = withoutUnderscores(order.id.value_or(""));
  sale.tableId = order.tableId;
  sale.operationTypeCode = order.operationTypeCode;
  sale.businessSectionCode = order.businessSectionCode;
  sale.supplyAmount = order.getSupplyAmount();
  sale.supplyValue = order.getSupplyValue();
  sale.taxAmount0 = order.getTaxAmount0();
  sale.taxAmount1 = order.getTaxAmount1();
  sale.taxAmount2 = order.getTaxAmount2();
  sale.discountTotalAmount = order.getOrderDiscountTotalAmount();
  sale.totalAmount = order.getOrderTotalAmount();
  sale.taxFreeYn = order.taxFreeYn;
  sale.taxFreeReason = order.taxFreeReason;
  // Summed exactly with MonetaryCalculator: a pre-tip total of 100 and a payment tip total of 50
  // give 150.
  sale.tipTotalAmount =
      MonetaryCalculator(order.getPreTipTotalAmount()).add(order.getPaymentTipTotalAmount()).getValue();
  sale.preTipTotalAmount = order.getPreTipTotalAmount();
  sale.preTipAmount = order.getPreTipAmount();
  sale.preTipTaxAmount = order.getPreTipTaxAmount();
  sale.paymentTipTotalAmount = order.getPaymentTipTotalAmount();
  sale.paymentTipAmount = order.getPaymentTipAmount();
  sale.paymentTipTaxAmount = order.getPaymentTipTaxAmount();
  sale.servingEmployeeId = order.servingEmployeeId;
  sale.orderEmployeeId = order.orderEmployeeId;
  // With no identity number the field is stored as an empty string, not left unset.
  sale.data8 = identityNumber.value_or("");
  sale.stateCode = "00";
  return sale;
}

// Keys the line under the sale's date and serial while keeping the order line's own item serial,
// then builds the id from those fields, so the key fields must be set before `createId`.
entity::SalesHistoryItem saleLine(const entity::SalesHistory& sale,
                                  const entity::OrderHistoryItem& line) {
  entity::SalesHistoryItem item;
  item.commonDate = sale.commonDate;
  item.saleSerialNumber = sale.saleSerialNumber;
  item.itemSerialNumber = line.itemSerialNumber;
  item.createId();
  item.upperItemSerialNumber = line.upperItemSerialNumber;
  item.itemId = line.itemId;
  item.quantity = line.quantity;
  item.price = line.price;
  item.supplyValue = line.supplyValue;
  // Missing order amounts become 0 on the sale line.
  item.supplyAmount = line.supplyAmount.value_or(0);
  item.taxAmount0 = line.taxAmount0.value_or(0);
  item.taxAmount1 = line.taxAmount1.value_or(0);
  item.taxAmount2 = line.taxAmount2.value_or(0);
  item.discountSectionCode = line.discountSectionCode;
  item.discountTypeCode = line.discountTypeCode;
  // The order line's menu discount becomes the sale line's discount; the order line's own
  // `discountAmount` is not carried over.
  item.discountAmount = line.menuDiscountAmount.value_or(0);
  item.orderDiscountAmount = line.orderDiscountAmount.value_or(0);
  item.orderOptionCode = line.orderOptionCode;
  item.cancelSerialNumber = line.cancelSerialNumber;
  item.cancelReason = line.cancelReason;
  item.cancelEmployeeId = line.cancelEmployeeId;
  item.menuPaymentSerialNumber = line.menuPaymentSerialNumber.value_or(0);
  item.trackingInfo = line.trackingInfo;
  return item;
}

}  // namespace

// One instance, built on the first call and shared by every caller.
OrderFinalizerBL& OrderFinalizerBL::instance() {
  static OrderFinalizerBL bl;
  return bl;
}

asio::awaitable<std::optional<Json>> OrderFinalizerBL::finalize(
    std::string commonDate, std::int64_t commonSerialNumber, bool autoClearTable,
    std::optional<std::string> identityNumber) {
  std::optional<Written> written =
      _finalize(commonDate, commonSerialNumber, autoClearTable, identityNumber);
  // No order with that key means `_finalize` wrote nothing, so there is no deletion to push
  // either.
  if (!written) co_return std::nullopt;
  // The sale is stored: a failed push only leaves the deletion for the next one.
  if (written->deletionRecorded) co_await OrderBL::instance().pushDeletions();
  co_return written->sale;
}

std::optional<OrderFinalizerBL::Written> OrderFinalizerBL::_finalize(
    const std::string& commonDate, std::int64_t commonSerialNumber, bool autoClearTable,
    const std::optional<std::string>& identityNumber) {
  SaleBL& sales = SaleBL::instance();
  OrderBL& orders = OrderBL::instance();
  CashierBL& cashier = CashierBL::instance();
  // Every write below belongs to this transaction, and only the commit at the end makes them
  // stick. A throw from any write leaves them uncommitted, and so does the early return for a
  // missing order, which comes before any write.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());

  // The order key is "<day>_<number>": day "X" and number 12 give "X_12". The same id is used for
  // the deletion record.
  const std::string orderId = commonDate + "_" + std::to_string(commonSerialNumber);
  std::optional<entity::OrderHistory> order = orderHistoryDao().findById(orderId);
  if (!order) return std::nullopt;

  // `getNewSaleH` supplies the sale's date and serial; the reply JSON is taken from them before
  // anything is written.
  entity::SalesHistory sale = saleHeader(sales.getNewSaleH(), *order, identityNumber);
  Written written;
  written.sale = Json{{"saleCommonDate", *sale.commonDate},
                      {"saleSerialNumber", *sale.saleSerialNumber}};
  sales._insertSaleH(sale);
  TLog::d(kTag, "================= Add SaleH : SUCCESS");

  // The header's item serial ends up as the highest carried line serial; it stays 0 when no line
  // is carried.
  std::int64_t highestLine = 0;
  for (const entity::OrderHistoryItem& line : order->getOrderHistoryItemsForPayment()) {
    entity::SalesHistoryItem item = saleLine(sale, line);
    sales.insertSaleItem(item);
    highestLine = std::max(highestLine, item.itemSerialNumber.value_or(0));
    TLog::d(kTag, "================= Add SaleItem : SUCCESS");
  }

  for (const entity::OrderHistoryDiscount& discount : order->getOrderHistoryDiscounts()) {
    entity::SalesHistoryDiscount copy;
    copy.commonDate = sale.commonDate;
    copy.saleSerialNumber = sale.saleSerialNumber;
    // The discount serial is zeroed before `createId` and only then set from the order's discount.
    copy.discountSerialNumber = 0;
    copy.createId();
    copy.discountSerialNumber = discount.discountSerialNumber;
    copy.discountAmount = discount.discountAmount;
    copy.discountName = discount.discountName;
    copy.itemId = discount.itemId;
    copy.discountSectionCode = discount.discountSectionCode;
    copy.discountRate = discount.discountRate;
    copy.updateTime();
    salesHistoryDiscountDao().insertNew(copy);
    TLog::d(kTag, "================= Add SaleDiscount : SUCCESS");
  }

  std::int64_t highestPayment = 0;
  // Iterated by reference because each original row is rewritten below with the deleted state.
  for (entity::SalesAccountHistory& old : order->getSalesAccountHistories()) {
    // A line given up already went into an earlier sale of this order (a kiosk order keeps
    // its rows, and a voided sale's order can be paid again): only what paid this sale moves.
    if (old.stateCode == kDeleted) continue;
    std::optional<entity::SalesAccountHistory> moved =
        sales.getNewSaleAC(sale.commonDate, *sale.saleSerialNumber);
    if (!moved) {
      TLog::d(kTag, "================= Update SaleAC : FAILED");
      continue;
    }
    // The copy keeps every field of the original except the key fields taken from `moved` and the
    // transmit flag.
    entity::SalesAccountHistory copy = old;
    copy.id = moved->id;
    copy.commonDate = moved->commonDate;
    copy.saleSerialNumber = moved->saleSerialNumber;
    copy.salesAccountSerialNumber = moved->salesAccountSerialNumber;
    copy.saleTransmitYn = true;
    sales._insertSaleAC(copy);
    // Marking the original deleted is what makes a later finalisation of the same order skip it.
    old.stateCode = kDeleted;
    sales.updateSaleAC(old);
    TLog::d(kTag, "================= Update SaleAC : SUCCESS");

    // A detail row is looked up by the original payment's id and moved only when one exists.
    if (old.id)
      if (std::optional<entity::SalesAccountHistoryDetails> detail =
              saleACDetailDao().findById(*old.id)) {
        entity::SalesAccountHistoryDetails detailCopy = *detail;
        detailCopy.commonDate = copy.commonDate;
        detailCopy.saleSerialNumber = copy.saleSerialNumber;
        detailCopy.salesAccountSerialNumber = copy.salesAccountSerialNumber;
        detailCopy.createId();
        // The pager and a non-empty memo are written both into the copy and into the original
        // detail before the original is marked deleted. An empty memo leaves `data19` untouched.
        if (order->pagerNumber) {
          detailCopy.data18 = pagerText(*order->pagerNumber);
          detail->data18 = detailCopy.data18;
        }
        if (order->memo && !order->memo->empty()) {
          detailCopy.data19 = order->memo;
          detail->data19 = order->memo;
        }
        sales._insertSaleACDetail(detailCopy);
        detail->stateCode = kDeleted;
        sales.updateSaleACDetail(*detail);
        TLog::d(kTag, "================= Update SaleACDetail : SUCCESS");
      }

    // A cash-drawer row linked to the original payment is pointed at the copy's complex id, so it
    // follows the money into the sale.
    if (auto drawer = cashier.getCashDrawLogBySalesLink(old.getComplexId())) {
      drawer->salesLink = copy.getComplexId();
      cashier.updateCashdrawLog(*drawer);
    }
    highestPayment = std::max(highestPayment, copy.salesAccountSerialNumber.value_or(0));
  }

  // Written back after the loops because only now are the highest line and payment serials known.
  // Two lines and one payment give 2 and 1.
  sale.itemSerialNumber = highestLine;
  sale.salesAccountSerialNumber = highestPayment;
  sales.updateSaleH(sale);

  // In kiosk mode the order and its lines, kitchen memos and discounts stay in place as history.
  if (!BuildConfig::IS_KIOSK) {
    orderHistoryItemDao().deleteAll(order->getOrderHistoryItems());
    orderKitchenMemoDao().deleteAll(
        orderKitchenMemoDao().findAllByOrder(commonDate, commonSerialNumber));
    orderHistoryDiscountDao().deleteAll(order->getOrderHistoryDiscounts());
    orderHistoryDao().deleteOne(*order);
    if (OperationBL::instance().useOrderSync()) {
      // Recorded as finalised; `finalize` pushes it after the commit.
      orders.insertOrUpdateOrderHistoryDeletion(orderId, true);
      written.deletionRecorded = true;
    }
  }

  bool tableStillUsed = false;
  // Outside kiosk mode the order row is gone by now, so this asks whether any other order of the
  // day still sits on the table.
  if (order->tableId && !order->tableId->empty()) {
    tableStillUsed = orderHistoryDao().existsByDateTableId(commonDate, *order->tableId);
    if (!tableStillUsed) {
      if (std::optional<entity::TableProcess> state =
              tableProcessDao().findById(*order->tableId)) {
        // With auto-clear the table-process row is deleted; otherwise it is kept and its state
        // code is set to 3.
        if (autoClearTable) {
          tableProcessDao().deleteOne(*state);
        } else {
          state->tableProcessStateCode = 3;
          tableProcessDao().updateOne(*state);
        }
      }
    }
  }
  // Also reached for an order without a table, in which case an empty table id is passed.
  if (!tableStillUsed) TableBL::instance().updateTableLinkAfterSale(order->tableId.value_or(""));
  transaction.commit();
  return written;
}

}  // namespace pelmo
