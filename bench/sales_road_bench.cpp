// The kiosk road of one order (save the order, record a card payment with its receipt
// number, finalise the paid order with the kiosk flag on) timed on an empty database and on
// one that holds a year of kiosk history (about 100,000 orders, sales and payments with
// their lines and details), in the same run. Prints the time per road on each and the
// ratio empty ÷ history; the goal is at least 0.5 (history must not halve the speed).
//
// Usage: bench_sales_road [orders-per-day] [roads]   (defaults 275 and 300)
#include <asio.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/BusinessLogic/OrderFinalizerBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/OrderHistoryDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/DatabaseOpener.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/BuildConfig.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/ProcessValues.h"

namespace {

using namespace pelmo;

// A fixed local time, in the morning, that serves as today for the test clock; the history is
// counted back from it.
const LocalDateTime kToday(std::chrono::sys_days(std::chrono::year(2026) / std::chrono::March / 5)
                               .time_since_epoch() +
                           std::chrono::hours(8));

// Writes the minimum master data the road reads: two basic-data codes under group "CF", each with
// value "10", a store, and the single item "TI".
void storeData(PosDatabase& db) {
  auto code = [&](const std::string& id, const std::string& group, const std::string& value) {
    entity::BasicDataItem entry;
    entry.basicDataItemId = "BI-" + id;
    entry.basicDataId = "B-" + group;
    entry.basicDataItemCodeName = id;
    entry.data2 = value;
    db.basicDataItemDao().insertOne(entry);
    entity::BasicData header;
    header.basicDataId = "B-" + group;
    header.basicDataCodeName = group;
    db.basicDataDao().insertOne(header);
  };
  code("CF101", "CF", "10");
  code("CF105", "CF", "10");
  entity::Store store;
  store.storeId = "S1";
  store.taxSectionCode = "01";
  db.storeDao().insertOne(store);
  entity::Item item;
  item.itemId = "TI";
  item.itemName = "Burger";
  item.applyTax0Yn = "2";
  item.sellingPrice = 11000;
  item.saleTypeCode = "X";
  db.itemDao().insertOne(item);
}

// A year of finished kiosk orders before today: each an order with one line, its sale with
// one line, and the card payment and detail under both keys (the order's deleted).
void fillHistory(PosDatabase& db, int perDay) {
  std::vector<entity::OrderHistory> orders;
  std::vector<entity::OrderHistoryItem> orderLines;
  std::vector<entity::SalesHistory> sales;
  std::vector<entity::SalesHistoryItem> saleLines;
  std::vector<entity::SalesAccountHistory> payments;
  std::vector<entity::SalesAccountHistoryDetails> details;
  const std::string stamp = "20250101120000000";
  // Covers 366 days, with today at half volume; 275 per day gives 365 × 275 + 137 = 100,512
  // orders.
  for (int d = 365; d >= 0; --d) {
    const std::string day =
        CommonUtil::convertDateFormDateOnly(kToday - std::chrono::days(d));
    const int count = d == 0 ? perDay / 2 : perDay;
    for (int i = 0; i < count; ++i) {
      // Serial numbers restart every day; the day in commonDate keeps the records of different
      // days apart.
      const std::int64_t orderNo = 10000101 + i;
      const std::int64_t saleNo = 90000101 + i;
      entity::OrderHistory& order = orders.emplace_back();
      order.commonDate = day;
      order.commonSerialNumber = orderNo;
      order.createId();
      order.tableId = "9000";
      order.orderTotalAmount = 11000;
      order.synchronizedYn = true;
      order.stateCode = "00";
      order.lastRevisionDatetime = stamp;
      entity::OrderHistoryItem& line = orderLines.emplace_back();
      line.commonDate = day;
      line.commonSerialNumber = orderNo;
      line.itemSerialNumber = 1;
      line.createId();
      line.itemId = "TI";
      line.quantity = 1;
      line.supplyAmount = 11000;
      entity::SalesHistory& sale = sales.emplace_back();
      sale.commonDate = day;
      sale.saleSerialNumber = saleNo;
      sale.createId();
      sale.totalAmount = 11000;
      sale.firstRegistrationDatetime = stamp;
      sale.synchronizedYn = true;
      entity::SalesHistoryItem& saleLine = saleLines.emplace_back();
      saleLine.commonDate = day;
      saleLine.saleSerialNumber = saleNo;
      saleLine.itemSerialNumber = 1;
      saleLine.createId();
      saleLine.itemId = "TI";
      // Each order gets two payment rows and two detail rows: one under the order number, marked
      // "99", and one under the sale number, left at "00".
      for (std::int64_t key : {orderNo, saleNo}) {
        entity::SalesAccountHistory& payment = payments.emplace_back();
        payment.commonDate = day;
        payment.saleSerialNumber = key;
        payment.salesAccountSerialNumber = 1;
        payment.createId();
        payment.totalAmount = 11000;
        payment.approvalTypeCode = "1";
        payment.cancelSerialNumber = "";
        // The padded value is orderNo × 100 + 1; for the first order of a day that is 1000010101.
        payment.receiptNumber = day + entity::RecordId::padded(orderNo * 100 + 1, 11);
        payment.stateCode = key == orderNo ? "99" : "00";
        payment.synchronizedYn = true;
        entity::SalesAccountHistoryDetails& detail = details.emplace_back();
        detail.commonDate = day;
        detail.saleSerialNumber = key;
        detail.salesAccountSerialNumber = 1;
        detail.createId();
        detail.data3 = "10000.0";
      }
    }
  }
  // All six lists go into one transaction, so loading the history costs a single commit; the time
  // is not measured.
  sqlite::Transaction transaction(db.database());
  db.orderHistoryDao().insertAll(orders);
  db.orderHistoryItemDao().insertAll(orderLines);
  db.salesHistoryDao().insertAll(sales);
  db.salesHistoryItemDao().insertAll(saleLines);
  db.salesAccountHistoryDao().insertAll(payments);
  db.salesAccountHistoryDetailsDao().insertAll(details);
  transaction.commit();
  std::printf("history: %zu orders, %zu sales, %zu payment rows\n", orders.size(), sales.size(),
              payments.size());
}

// One road: order, card payment with receipt number, finalisation.
void road(asio::io_context& loop, entity::Item& item) {
  // Uses table "9000", the same as the history orders, so the road works next to that history.
  OrderCheck check = OrderBL::instance().createNewOrderCheck(
      "9000", "BS102", BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL);
  check.addOrderItem(item);
  check.recalcOrder();
  OrderBL::instance().saveOrder(check);
  ResVan van;
  van.amount = 10000;
  van.tax = 1000;
  van.appNo = "12345678";
  SaleBL& sales = SaleBL::instance();
  // An empty result throws, which stops the whole run instead of timing a road that did not
  // happen.
  std::optional<entity::SalesAccountHistory> payment = sales.insertNewSaleACAll(van, check);
  if (!payment) throw std::runtime_error("no payment");
  // The receipt number and codes are set on the returned row, and updateSaleAC then writes them
  // back.
  payment->receiptNumber = sales.createReceiptNo(check);
  payment->approvalTypeCode = "1";
  payment->paymentSectionCode = "002";
  sales.updateSaleAC(*payment);
  std::optional<Json> sale;
  // finalize is a coroutine, so it is spawned on the loop and the loop is run until the coroutine
  // ends.
  asio::co_spawn(
      loop,
      [&]() -> asio::awaitable<void> {
        sale = co_await OrderFinalizerBL::instance().finalize(
            *check.orderHistory->commonDate, *check.orderHistory->commonSerialNumber, true,
            std::nullopt);
      },
      asio::detached);
  // An io_context whose run() returned from running out of work must be restarted before run()
  // works again; the loop is reused for every road.
  loop.restart();
  loop.run();
  if (!sale) throw std::runtime_error("no sale");
}

// Each call builds its own database and points posDatabaseSlot at it, so the business-logic
// singletons work on it until the slot is cleared at the end.
double timeRoads(const std::string& name, int perDay, int roads, bool withHistory) {
  auto db = PosDatabaseFactory::databaseBuilder(name).build();
  posDatabaseSlot.set(db);
  storeData(*db);
  if (withHistory) fillHistory(*db, perDay);
  // The clock stands at kToday and moves one second before each road, so every road sees a later
  // time.
  TestClock clock(kToday);
  ScopedClock scoped(clock);
  // Reads the stored item once; every road adds this same copy with quantity 1.
  entity::Item item = *db->itemDao().findById("TI");
  item.qty = 1;
  asio::io_context loop;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < roads; ++i) {
    clock.advance(std::chrono::seconds(1));
    road(loop, item);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posDatabaseSlot.set(nullptr);
  // Returns the average seconds per road.
  return seconds / roads;
}

}  // namespace

int main(int argc, char** argv) {
  const int perDay = argc > 1 ? std::atoi(argv[1]) : 275;
  const int roads = argc > 2 ? std::atoi(argv[2]) : 300;
  // Discards every log line so logging does not enter the timing.
  Log::setSink([](std::string_view) {});
  auto folder = std::filesystem::temp_directory_path() / "pelmo-bench-sales-road";
  std::filesystem::remove_all(folder);
  sqlite::DatabaseOpener::setDatabasesFolder(folder);
  // Sets the process-wide terminal, employee, monetary precision and kiosk flag that the roads run
  // under.
  currentStoreTerminalId = "TRM1";
  currentEmployeeId = "EMP1";
  MonetaryCalculator::decimalPlaces = 0;
  BuildConfig::IS_KIOSK = true;

  double empty = 1e9, history = 1e9;
  // Each of the two rounds builds new files; the best time of each kind is kept.
  for (int round = 0; round < 2; ++round) {
    empty = std::min(empty, timeRoads("empty" + std::to_string(round) + ".db", perDay, roads,
                                      false));
    history = std::min(history, timeRoads("history" + std::to_string(round) + ".db", perDay,
                                          roads, true));
  }
  std::printf("roads per database: %d\n", roads);
  std::printf("empty database:     %.3f ms per road (best of 2)\n", empty * 1000);
  std::printf("with history:       %.3f ms per road (best of 2)\n", history * 1000);
  // For example, 2 ms on the empty database and 3 ms with history give 0.67, which meets the goal.
  std::printf("ratio:              %.2f (goal >= 0.50)\n", empty / history);
  std::filesystem::remove_all(folder);
  return 0;
}
