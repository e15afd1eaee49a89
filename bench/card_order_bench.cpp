// N card orders end to end, as the kiosk runs them: "order.saveOrder", then
// "tender.approvePayment" for a card method, the "PAY" page answered at once with
// "tender.processPayment", the engine's own platform implementation, the card-terminal
// driver, the link library and an in-process terminal simulator (no reply delay), the
// payment recorded and the order finalised into a sale. Kiosk brand on, so nothing prints;
// the upload after each payment is started through the tender's hook, which here only counts
// it (no back office).
//
// Baseline, in the same run and folder: a one-row INSERT + COMMIT into a fresh SQLite file
// with the default rollback journal and synchronous=FULL. The payment database keeps its
// own (fsync'd) settings. Prints both means and their ratio; the goal is at most 5.
//
// Usage: bench_card_order [orders]   (default 200)
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/StoreTerminalBasicDataDao.h"
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/DatabaseOpener.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Engine.h"
#include "EngineDomains.h"
#include "TermSim.h"
#include "Util/BuildConfig.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
#include "payment/ReqVestranPtrm.h"
#include "payment/Vestran.h"
#include "pelmo/Pelmo.h"
#include "tender/Tender.h"

namespace {

using namespace pelmo;
using Seconds = std::chrono::duration<double>;

int uploadsStarted = 0;

void storeData(PosDatabase& db) {
  auto basic = [&](const std::string& id, const std::string& group, const std::string& code,
                   std::optional<std::string> data1, std::optional<std::string> data2) {
    entity::BasicData header;
    header.basicDataId = "B-" + group;
    header.basicDataCodeName = group;
    db.basicDataDao().insertOne(header);
    entity::BasicDataItem entry;
    entry.basicDataItemId = id;
    entry.basicDataId = header.basicDataId;
    entry.basicDataItemCodeName = code;
    entry.data1 = std::move(data1);
    entry.data2 = std::move(data2);
    db.basicDataItemDao().insertOne(entry);
  };
  basic("BI-CF101", "CF", "CF101", std::nullopt, "10");
  basic("BI-CF105", "CF", "CF105", std::nullopt, "10");
  basic("PM-CARD", "PAY_MTHD", "KRB209", "1", std::nullopt);
  entity::StoreTerminalBasicData group;
  group.storeTerminalBasicDataId = "G-PAY";
  group.storeTerminalBasicDataCodeName = "PAY";
  group.storeTerminalId = "TRM1";
  db.storeTerminalBasicDataDao().insertOne(group);
  entity::StoreTerminalBasicDataItem method;
  method.storeTerminalBasicDataItemId = "I-PAY-PM-CARD";
  method.storeTerminalBasicDataId = group.storeTerminalBasicDataId;
  method.storeTerminalBasicDataItemCodeName = "PM-CARD";
  method.storeTerminalBasicDataItemSerialNumber = 1;
  method.data1 = "1";
  db.storeTerminalBasicDataItemDao().insertOne(method);
  // The store prints neither a bill nor an order sheet when an order is saved: printing is
  // not part of the measure.
  entity::StoreTerminalBasicData print;
  print.storeTerminalBasicDataId = "G-PRINT";
  print.storeTerminalBasicDataCodeName = "PRINT";
  print.storeTerminalId = "TRM1";
  db.storeTerminalBasicDataDao().insertOne(print);
  int serial = 0;
  for (const char* sheet : {"BILL_YN", "ORDER_SHEET_YN"}) {
    entity::StoreTerminalBasicDataItem off;
    off.storeTerminalBasicDataItemId = std::string("I-PRINT-") + sheet;
    off.storeTerminalBasicDataId = print.storeTerminalBasicDataId;
    off.storeTerminalBasicDataItemCodeName = sheet;
    off.storeTerminalBasicDataItemSerialNumber = ++serial;
    off.data1 = "0";
    db.storeTerminalBasicDataItemDao().insertOne(off);
  }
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

// One command through the facade, waited for from this (non-engine) thread.
Json command(const std::string& name, const Json& params) {
  std::promise<Json> done;
  auto future = done.get_future();
  Engine::instance().post([&] {
    Pelmo::invoke(name, params).then([&done](std::exception_ptr error, const Json& answer) {
      if (error) {
        done.set_exception(error);
      } else {
        done.set_value(answer);
      }
    });
  });
  Json answer = future.get();
  if (answer["common"]["resCode"] != 200)
    throw std::runtime_error(name + " failed: " + answer.dump());
  return answer;
}

void cardOrder() {
  const Json saved = command(
      "order.saveOrder", Json{{"items", Json::array({Json{{"itemId", "TI"}, {"qty", 1}}})}});
  const std::string orderId = saved["content"]["orderId"];
  const Json paid = command("tender.approvePayment", Json{{"orderId", orderId},
                                                          {"paymentMethodCode", "PM-CARD"},
                                                          {"amount", 11000},
                                                          {"currency", "KR"}});
  if (!paid["content"].contains("salesId")) throw std::runtime_error("no sale: " + paid.dump());
}

double baseline(const std::filesystem::path& folder, int rows) {
  const std::string path = (folder / "baseline.db").string();
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("baseline open");
  sqlite3_exec(db, "PRAGMA synchronous = FULL; CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)",
               nullptr, nullptr, nullptr);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rows; ++i) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO t (v) VALUES ('a payment row')", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error("baseline commit");
  }
  const double seconds = Seconds(std::chrono::steady_clock::now() - start).count();
  sqlite3_close(db);
  return seconds / rows;
}

}  // namespace

int main(int argc, char** argv) {
  const int orders = argc > 1 ? std::atoi(argv[1]) : 200;
  if (orders <= 0) {
    std::fprintf(stderr, "usage: bench_card_order [orders]\n");
    return 2;
  }
  Log::setSink([](std::string_view) {});
  const auto folder = std::filesystem::temp_directory_path() /
                      ("pelmo-bench-card-order-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "vst");
  ::setenv("VSTSNDRCV_LOG_DIR", (folder / "vst").c_str(), 1);

  payment::Vestran::setLibraryPath(std::filesystem::path(VST_LIBRARY_PATH));
  termsim::TermSim sim;  // the default script approves at once
  Engine::instance().run([&] {
    sqlite::DatabaseOpener::setDatabasesFolder(folder);
    MyPrefs& prefs = MyPrefs::instance();
    if (!prefs.isInit()) prefs.init(folder / "prefs");
    auto db = PosDatabaseFactory::databaseBuilder("card-order.db").build();
    posDatabaseSlot.set(db);
    storeData(*db);
    currentStoreTerminalId = "TRM1";
    currentEmployeeId = "EMP1";
    MonetaryCalculator::decimalPlaces = 0;
    BuildConfig::IS_ZUVRA = true;
    installEngineDomains();
    // There is no back office here: the upload the tender starts after each payment is left
    // out of the measure (counted, not run).
    tender::Tender::neighbours().uploadSales = [](bool) { ++uploadsStarted; };
    payment::ReqVestranPtrm::instance().setPort(sim.Port());
  });
  auto pay = Engine::instance().run([] {
    return Pelmo::listenEvent("PAY", [](const Json& event) {
      if (event.value("type", "") != "showPage") return;
      Json params = event;
      params.erase("type");
      Pelmo::invoke("tender.processPayment", params);
    });
  });

  int status = 0;
  try {
    cardOrder();  // opens the shift and warms the caches
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < orders; ++i) cardOrder();
    const double perOrder = Seconds(std::chrono::steady_clock::now() - start).count() / orders;
    const double perInsert = baseline(folder, orders);
    std::printf("card orders:          %d\n", orders);
    std::printf("card order, mean:     %.3f ms\n", perOrder * 1000);
    std::printf("INSERT+COMMIT, mean:  %.3f ms\n", perInsert * 1000);
    std::printf("ratio:                %.2f (goal <= 5)\n", perOrder / perInsert);
    std::printf("uploads started:      %d (not run)\n", uploadsStarted);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_card_order: %s\n", error.what());
    status = 1;
  }
  Engine::instance().run([&] {
    pay.cancel();
    posDatabaseSlot.set(nullptr);
  });
  sim.Stop();
  std::filesystem::remove_all(folder);
  return status;
}
