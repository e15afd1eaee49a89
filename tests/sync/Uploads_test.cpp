// The uploads, the order sync, the background cycle and its timers, the history download
// and the update command, against the back-office simulator, a fresh POS database, a trace
// database and a hand-driven timer clock.
#include <zlib.h>

#include <api/v1/table/snapshots.pb.h>

#include <map>
#include <set>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/OrderSyncClient.h"
#include "Database/BusinessLogic/TraceBL.h"
#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/ApprovalSrLogDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/CashdrawCashInOutHistoryDao.h"
#include "Database/Dao/CashierBankHistoryBillDao.h"
#include "Database/Dao/CashierBankHistoryDao.h"
#include "Database/Dao/DailyReportHistoryDao.h"
#include "Database/Dao/OrderHistoryDao.h"
#include "Database/Dao/OrderHistoryDeletionDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Dao/SalesAccountHistoryTipDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryDiscountDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/TableDao.h"
#include "Database/Dao/TraceLogDao.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/TraceDatabase.h"
#include "SyncFixture.h"
#include "SyncTesting.h"
#include "Util/DeploymentConfig.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
#include "sync/BackgroundService.h"
#include "sync/S3Client.h"
#include "sync/UpdateDownloader.h"
#include "sync/testing/HttpRecorder.h"

namespace pelmo::testing {
namespace {

namespace table = api::v1::table;

// Simulator method paths; sim_.received, script and setResponder key on these.
constexpr const char* kSales = "/api.v1.BusinessService/UploadSales";
constexpr const char* kCashier = "/api.v1.BusinessService/UploadCashierData";
constexpr const char* kReports = "/api.v1.BusinessService/UploadReports";
constexpr const char* kSettings = "/api.v1.BusinessService/UploadSettings";
constexpr const char* kVoid = "/api.v1.BusinessService/IsVoidBlocked";
constexpr const char* kHistory = "/api.v1.BusinessService/SalesAndReportTables";
constexpr const char* kTrace = "/api.v1.LogService/UploadLogCloud";
constexpr const char* kMasters = "/api.v1.LogService/UploadApprovalMasterCloud";
constexpr const char* kSrLogs = "/api.v1.LogService/UploadApprovalSrLogCloud";
constexpr const char* kPut = "/api.v1.OrderService/PutOrder";
constexpr const char* kDelete = "/api.v1.OrderService/DeleteOrder";
constexpr const char* kDeviceState = "/api.v1.NotificationService/UpdateDeviceState";
// kDay is the sale day and kRev the revision stamp written on every row; an echo carrying another
// revision leaves its row unmarked.
constexpr const char* kDay = "20261214";
constexpr const char* kRev = "20261214100000000";

// Sets the key fields every sales table shares; the requires checks set the second serial only on
// types that have that member, so keyed<SalesHistoryItem>(3) gives day kDay, sale 3, item 1,
// unsynced, revision kRev.
template <class R>
R keyed(std::int64_t sale, std::int64_t second = 1) {
  R r;
  r.commonDate = kDay;
  r.saleSerialNumber = sale;
  if constexpr (requires { r.itemSerialNumber; }) r.itemSerialNumber = second;
  if constexpr (requires { r.salesAccountSerialNumber; }) r.salesAccountSerialNumber = second;
  if constexpr (requires { r.discountSerialNumber; }) r.discountSerialNumber = second;
  r.synchronizedYn = false;
  r.lastRevisionDatetime = kRev;
  // createId runs last, after every key field is set.
  r.createId();
  return r;
}

class UploadTest : public SyncTest {
 protected:
  // Each test gets its own trace database, a stopped background service driven by timers_, and
  // cleared sync prefs, and is logged in.
  UploadTest() : timers_(std::make_shared<ManualClock>()) {
    onEngine([&] {
      traceDatabaseSlot.set(TraceDatabaseFactory::databaseBuilder("trace-upload.db").build());
      // Synchronous writes are off only to speed up the many inserts of this database.
      traceDatabaseSlot.get().database().exec("PRAGMA synchronous = OFF");
      BackgroundService::instance().stop();
      BackgroundService::instance().setClock(timers_);
      MyPrefs::instance().setIsSync(false);
      MyPrefs::instance().setLastSyncTime("");
      MyPrefs::instance().setUseOrderSync(false);
    });
    EXPECT_TRUE(login());
  }
  // Stops the service, then releases any timer still parked, so no sleep is left waiting on a
  // timer that never fires; the trace slot and update downloader are cleared for the next test.
  ~UploadTest() override {
    onEngine([&] {
      BackgroundService::instance().stop();
      timers_->release();
      traceDatabaseSlot.set(nullptr);
      UpdateDownloader::install(nullptr);
    });
  }

  // Returns the first column of the first row as text, "(no row)" when there is none and "(null)"
  // for a NULL, which SQLite reports as column type 5.
  std::string one(const std::string& sql) {
    return onEngine([&] {
      auto statement = world_.db().database().prepare(sql);
      if (!statement->step()) return std::string("(no row)");
      if (statement->columnType(0) == 5) return std::string("(null)");
      return std::string(statement->columnText(0));
    });
  }
  // Meant for queries that yield one number, such as a count.
  std::int64_t count(const std::string& sql) { return std::stoll(one(sql)); }

  // A sale with one row in each of the six tables.
  void sale(std::int64_t n, std::optional<std::string> tableId = std::nullopt) {
    // Each row comes from keyed(n), so all six share day kDay and sale n, with second serial 1.
    onEngine([&] {
      auto header = keyed<entity::SalesHistory>(n);
      header.tableId = tableId;
      header.checkLink = "LINK" + std::to_string(n);
      BaseBL::saleHDao().insertOne(header);
      BaseBL::saleItemDao().insertOne(keyed<entity::SalesHistoryItem>(n));
      BaseBL::saleACDao().insertOne(keyed<entity::SalesAccountHistory>(n));
      BaseBL::saleACDetailDao().insertOne(keyed<entity::SalesAccountHistoryDetails>(n));
      BaseBL::saleTipDao().insertNew(keyed<entity::SalesAccountHistoryTip>(n));
      BaseBL::salesHistoryDiscountDao().insertOne(keyed<entity::SalesHistoryDiscount>(n));
    });
  }
  // A cashier bank row and a cash in/out row under serial n, both unsynced.
  void shift(std::int64_t n) {
    onEngine([&] {
      entity::CashierBankHistory s;
      s.commonDate = kDay;
      s.commonSerialNumber = n;
      s.cashdrawSectionCode = "01";
      s.synchronizedYn = false;
      s.lastRevisionDatetime = kRev;
      s.createId();
      BaseBL::cashierBankHistoryDao().insertOne(s);
      entity::CashdrawCashInOutHistory io;
      io.commonDate = kDay;
      io.commonSerialNumber = n;
      io.synchronizedYn = false;
      io.lastRevisionDatetime = kRev;
      io.createId();
      BaseBL::cashdrawHistoryDao().insertOne(io);
    });
  }
  // An unsynced approval master with amount "1000".
  void master(const std::string& id) {
    onEngine([&] {
      entity::ApprovalMaster m;
      m.id = id;
      m.amount = "1000";
      m.synchronizedYn = false;
      BaseBL::approvalMasterDao().insertOne(m);
    });
  }
  // An unsynced trace row with log text "line <id>".
  void trace(std::int64_t id) {
    onEngine([&] {
      entity::TraceLog row;
      row.id = id;
      row.log = "line " + std::to_string(id);
      row.storeTerminalId = "TRM1";
      row.lastRevisionDatetime = kRev;
      row.synchronizedYn = false;
      BaseBL::traceLogDao().insertOne(row);
    });
  }
  // The id takes the form day_serial, as the deletion upload reads it.
  void deletion(const std::string& id, bool finalized) {
    onEngine([&] {
      entity::OrderHistoryDeletion d;
      d.id = id;
      d.finalizedYn = finalized;
      d.synchronizedYn = false;
      d.stateCode = "00";
      BaseBL::orderHistoryDeletionDao().insertOne(d);
    });
  }

  // Stream uploads may still handle echoes after their call returns; this waits for those streams
  // to end before the marks are checked.
  void streamsEnded() { await(client().awaitLogStreams()); }

  std::shared_ptr<ManualClock> timers_;
};

// ---- unary uploads

TEST_F(UploadTest, SalesGoUpOnceWithTheirDefaultsAndTheEchoMarksThemWithTheServerTime) {
  LogCapture log;
  await(client().uploadSales());  // nothing pending: no call, no line
  EXPECT_TRUE(sim_.received(kSales).empty());
  EXPECT_EQ(countIn(log, "+++ Upload sales"), 0);

  // T1 has a server table id, T2 has none, and sale 3 names a table that does not exist; the last
  // two both go up as "0".
  onEngine([] {
    entity::Table t;
    t.tableId = "T1";
    t.serverTableId = "SRV-9";
    BaseBL::tableDao().insertOne(t);
    entity::Table bare;
    bare.tableId = "T2";
    BaseBL::tableDao().insertOne(bare);
  });
  sale(1, "T1");
  sale(2, "T2");
  sale(3, "UNKNOWN");
  await(client().uploadSales());

  const auto requests = sent<api::v1::SalesData>(kSales);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].common().targetapi(), "business.uploadSales");
  const auto& c = requests[0].content();
  ASSERT_EQ(c.saleshistory_size(), 3);
  EXPECT_EQ(c.saleshistory(0).tableid(), "SRV-9");  // the server's id, not the local one
  EXPECT_EQ(c.saleshistory(1).tableid(), "0");
  EXPECT_EQ(c.saleshistory(2).tableid(), "0");
  EXPECT_EQ(c.saleshistory(0).orderlink(), "LINK1");
  EXPECT_EQ(c.saleshistory(0).servingemployeeid(), "0");
  EXPECT_EQ(c.saleshistory(0).memo(), "");
  EXPECT_EQ(c.saleshistory(0).statecode(), "00");
  EXPECT_EQ(c.saleshistory(0).serverlastrevisiondatetime(), "");
  ASSERT_EQ(c.saleshistoryitem_size(), 3);
  EXPECT_EQ(c.saleshistoryitem(0).itemid(), "0");
  EXPECT_EQ(c.saleshistoryitem(0).orderoptioncode(), "000");
  EXPECT_EQ(c.salesaccounthistory_size(), 3);
  EXPECT_EQ(c.salesaccounthistorydetails_size(), 3);
  EXPECT_EQ(c.salesaccounthistorytip_size(), 3);
  EXPECT_EQ(c.salesaccounthistorytip(0).tipreceiptemployeeid(), "0");
  EXPECT_EQ(c.saleshistorydiscount_size(), 3);
  // Two lines start with this text: the one sent before the call and the SUCCESS line after it.
  EXPECT_EQ(countIn(log, "+++ Upload sales >>>"), 2);
  EXPECT_EQ(countIn(log, "+++ Upload sales >>> SUCCESS"), 1);

  for (const char* t : {"SL1_SLS_HIS", "SL1_SLS_HIS_ITM", "SL1_SLS_ACC_HIS", "SL1_SLS_ACC_HIS_DTL",
                        "SL1_SLS_ACC_HIS_TIP", "SL1_SLS_HIS_DC"}) {
    SCOPED_TRACE(t);
    // Every row of each sales table is marked and now carries the server's stamp instead of kRev.
    EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + t + " WHERE SYNCD_YN = 1"), 3);
    EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + t + " WHERE LAST_REV_DTTM = '" +
                    backoffice::kServerStamp + "'"),
              3);
  }
  await(client().uploadSales());
  EXPECT_EQ(sim_.received(kSales).size(), 1u);  // nothing left to send
}

// Whatever code the server sends, the thrown code is EC0000 and the message is the server's; each
// refusal logs one FAIL line and marks no row.
TEST_F(UploadTest, ARefusalThrowsTheServersMessageAndMarksNothing) {
  sale(1);
  shift(1);
  sim_.script(kSales, {resultStep("E7", "day closed")});
  sim_.script(kCashier, {resultStep("E8", "no shift")});
  LogCapture log;
  // Member function pointers let one loop drive both uploads.
  for (auto upload : {&GRpcClient::uploadSales, &GRpcClient::uploadCashierData}) {
    try {
      await((client().*upload)());
      ADD_FAILURE() << "no exception";
    } catch (const GRpcException& e) {
      EXPECT_EQ(e.code(), "EC0000");
      EXPECT_TRUE(e.message() == "day closed" || e.message() == "no shift") << e.message();
    }
  }
  EXPECT_EQ(countIn(log, "+++ Upload sales >>> FAIL"), 1);
  EXPECT_EQ(countIn(log, "+++ Upload cashier data >>> FAIL"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM SL1_SLS_HIS WHERE SYNCD_YN = 1"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM BI1_CSHR_BNK_HIS WHERE SYNCD_YN = 1"), 0);
}

// Of five sales, the responder echoes 1 and 4 unchanged, 2 with another revision and 3 under
// serial 77; only 1 and 4 are marked.
TEST_F(UploadTest, OnlyEchoedRowsThatAreUnchangedAreMarked) {
  for (int n = 1; n <= 5; ++n) sale(n);
  shift(1);
  // The responder replaces the simulator's default echo for sales only.
  sim_.setResponder(kSales, [](const std::string& bytes) {
    api::v1::SalesData request;
    request.ParseFromString(bytes);
    api::v1::SalesData reply;
    reply.mutable_common()->set_rescode("00");
    auto* c = reply.mutable_content();
    *c->add_saleshistory() = request.content().saleshistory(0);
    *c->add_saleshistory() = request.content().saleshistory(3);
    auto changed = request.content().saleshistory(1);  // edited here since it was read
    changed.set_lastrevisiondatetime("20261214999999999");
    *c->add_saleshistory() = changed;
    auto stranger = request.content().saleshistory(2);  // names no local row
    stranger.set_saleserialnumber(77);
    *c->add_saleshistory() = stranger;
    // Every echoed row carries "S1" as the server revision, which the marked rows then keep.
    for (auto& row : *c->mutable_saleshistory()) row.set_serverlastrevisiondatetime("S1");
    backoffice::Step step;
    step.reply = reply.SerializeAsString();
    return std::optional<backoffice::Step>(step);
  });
  // The cashier echo carries the server's stamp; the sale lines were not echoed at all.
  await(client().uploadSales());
  await(client().uploadCashierData());
  EXPECT_EQ(one("SELECT group_concat(SL_SNO) FROM SL1_SLS_HIS WHERE SYNCD_YN = 1"), "1,4");
  EXPECT_EQ(one("SELECT group_concat(DISTINCT LAST_REV_DTTM) FROM SL1_SLS_HIS WHERE SYNCD_YN = 1"),
            "S1");
  EXPECT_EQ(count("SELECT count(*) FROM SL1_SLS_HIS WHERE SL_SNO = 77"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM SL1_SLS_HIS_ITM WHERE SYNCD_YN = 1"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM BI1_CSHR_BNK_HIS WHERE SYNCD_YN = 1"), 1);
  const auto cashier = sent<api::v1::CashierData>(kCashier);
  ASSERT_EQ(cashier.size(), 1u);
  EXPECT_EQ(cashier[0].content().cashierbankhistory(0).firstregistrationdatetime(), "0");
  EXPECT_EQ(cashier[0].content().cashierbankhistory(0).statecode(), "00");

  // The pending ones go again, alone.
  sim_.setResponder(kSales, nullptr);
  await(client().uploadSales());
  const auto again = sent<api::v1::SalesData>(kSales).back().content();
  EXPECT_EQ(again.saleshistory_size(), 3);
  // Sales 2, 3 and 5 go again, with all five lines, since none of the lines was marked.
  EXPECT_EQ(again.saleshistoryitem_size(), 5);
}

// With no script the simulator's default reply answers and the call returns true; "01" and
// "EC0000" both return false.
TEST_F(UploadTest, VoidBlockIsTrueExactlyForTheCodeZeroZero) {
  struct Case {
    std::optional<std::string> code;
    bool blocked;
  };
  for (const Case& c : {Case{std::nullopt, true}, Case{"01", false}, Case{"EC0000", false}}) {
    if (c.code) sim_.script(kVoid, {resultStep(*c.code, "x")});
    EXPECT_EQ(await(client().isVoidBlocked("S1", "T1", "P01", "20261214", 1500.5)), c.blocked);
  }
  const auto asked = sent<api::v1::VoidBlock>(kVoid);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].content().paymentcode(), "P01");
  EXPECT_EQ(asked[0].content().amount(), 1500.5);
  EXPECT_EQ(asked[0].common().targetapi(), "isVoidBlocked");
  // A transport failure throws with code EC9999.
  sim_.script(kVoid, {statusStep(grpc::StatusCode::UNAVAILABLE, "down")});
  try {
    await(client().isVoidBlocked("S1", "T1", "P01", "20261214", 1.0));
    ADD_FAILURE() << "no exception";
  } catch (const GRpcException& e) {
    EXPECT_EQ(e.code(), "EC9999");
  }
}

// The store row has no flag and is never sent; of the basic data items only B1, flagged false,
// goes up; B2 is already synced and B3 has no flag.
TEST_F(UploadTest, SettingsAndReportsSendOnlyTheirChangedRows) {
  onEngine([] {
    entity::Store store;
    store.storeId = "S1";
    store.ceoName = "Ann";
    BaseBL::storeDao().insertOne(store);  // flag unset: the server's row, never sent
    for (const auto& [id, synced] : std::vector<std::pair<std::string, std::optional<bool>>>{
             {"B1", false}, {"B2", true}, {"B3", std::nullopt}}) {
      entity::BasicDataItem item;
      item.basicDataItemId = id;
      item.data1 = "d1";
      item.synchronizedYn = synced;
      item.lastRevisionDatetime = kRev;
      BaseBL::basicDataItemDao().insertOne(item);
    }
    entity::DailyReportHistory report;
    report.commonDate = kDay;
    report.commonSerialNumber = 1;
    report.synchronizedYn = false;
    report.id = "R1";
    BaseBL::dailyReportHistoryDao().insertOne(report);
  });
  await(client().uploadSettings());
  await(client().uploadReports());
  const auto settings = sent<api::v1::SettingsData>(kSettings);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0].content().store_size(), 0);
  EXPECT_EQ(settings[0].content().storeterminal_size(), 0);
  ASSERT_EQ(settings[0].content().basicdataitem_size(), 1);
  EXPECT_EQ(settings[0].content().basicdataitem(0).basicdataitemid(), "B1");
  EXPECT_EQ(settings[0].content().basicdataitem(0).data1(), "d1");
  EXPECT_EQ(settings[0].content().basicdataitem(0).data2(), "");
  EXPECT_EQ(one("SELECT SYNCD_YN FROM BA1_BAS_DAT_ITM WHERE BAS_DAT_ITM_ID = 'B1'"), "1");
  const auto reports = sent<api::v1::ReportData>(kReports);
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_EQ(reports[0].content().dailyreporthistory_size(), 1);
  const auto& row = reports[0].content().dailyreporthistory(0);
  // Fields left unset locally go up as "0", "00" or empty.
  EXPECT_EQ(row.firstregistrationdatetime(), "0");  // none here
  EXPECT_EQ(row.lastrevisiondatetime(), "0");
  EXPECT_EQ(row.statecode(), "00");
  EXPECT_EQ(row.storeterminalid(), "");
  // Its echo carries "0", the revision it was sent with: the row is marked all the same.
  EXPECT_EQ(one("SELECT SYNCD_YN FROM BI1_DAILY_RPT_HIS WHERE ID = 'R1'"), "1");

  // Nothing changed since: no call. A trace database that is not open fails its upload.
  await(client().uploadSettings());
  EXPECT_EQ(sim_.received(kSettings).size(), 1u);
  // With the trace slot emptied, the trace upload throws DatabaseNotOpen.
  onEngine([] { traceDatabaseSlot.set(nullptr); });
  EXPECT_THROW(await(client().uploadTraceLog()), DatabaseNotOpen);
}

// ---- log streams

TEST_F(UploadTest, AStreamSharesOneTransactionNumberAndMarksEachEchoAsItArrives) {
  // Three masters go up on one stream, each as its own message.
  master("M1");
  master("M2");
  master("M3");
  LogCapture log;
  await(client().uploadApprovalMaster());
  streamsEnded();
  const auto messages = sent<api::v1::PaymentApprovalMaster>(kMasters);
  ASSERT_EQ(messages.size(), 3u);
  // A set of transaction numbers of size one shows that all three messages shared a number.
  std::set<std::string> numbers;
  for (const auto& m : messages) numbers.insert(m.common().tranno());
  EXPECT_EQ(numbers.size(), 1u);
  EXPECT_EQ(messages[0].content().responsecode(), "");
  EXPECT_EQ(messages[0].content().amount(), "1000");
  EXPECT_EQ(count("SELECT count(*) FROM PA1_APPR_MASTER WHERE SYNCD_YN = 1"), 3);
  EXPECT_EQ(countIn(log, "+++ Upload ApprovalMaster >>> count=3"), 1);
  EXPECT_EQ(countIn(log, "+++ Upload ApprovalMaster >>> SUCCESS"), 1);

  // Three trace rows, a stream that breaks after two echoes: those two stay marked.
  for (int id = 1; id <= 3; ++id) trace(id);
  // echoes = 2 makes the simulator echo two messages and then fail the stream with UNAVAILABLE.
  backoffice::Step breaks = statusStep(grpc::StatusCode::UNAVAILABLE, "cut");
  breaks.echoes = 2;
  sim_.script(kTrace, {breaks});
  await(client().uploadTraceLog());
  streamsEnded();
  // Two rows were marked as their echoes arrived; one is left.
  EXPECT_EQ(onEngine([] { return TraceBL::instance().getNotSynced().size(); }), 1u);
  // The next pass sends the third alone, under a new number.
  await(client().uploadTraceLog());
  streamsEnded();
  const auto lines = sent<api::v1::LogMessage>(kTrace);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].common().tranno(), lines[1].common().tranno());
  EXPECT_EQ(lines[0].content().sendingtimestamp(), lines[1].content().sendingtimestamp());
  EXPECT_EQ(lines[2].content().logid(), 3);
  EXPECT_EQ(lines[2].content().storeid(), "");
  EXPECT_TRUE(onEngine([] { return TraceBL::instance().getNotSynced().empty(); }));
}

// ---- the cycle

TEST_F(UploadTest, TheCycleRunsInOrderAndRecordsItsStatus) {
  // Subscribed before the cycles, so every SYNC event of the test is recorded.
  Events events({"SYNC"});
  // Logged out: nothing at all.
  onEngine([] { gRpcClient().setToken(std::nullopt); });
  await(BackgroundService::instance().uploadData());
  EXPECT_TRUE(events.seen().empty());
  ASSERT_TRUE(login());

  // Nothing to send: no call, the status set, one event with the status map.
  const TestClock at(
      LocalDateTime(std::chrono::sys_days(std::chrono::year(2026) / 12 / 14).time_since_epoch() +
                    std::chrono::hours(9) + std::chrono::minutes(30)));
  const Clock* previous = onEngine([&] { return Clock::install(&at); });
  await(BackgroundService::instance().uploadData());
  onEngine([&] { Clock::install(previous); });
  EXPECT_TRUE(sim_.received(kSales).empty());
  // The event arrives asynchronously, hence the wait.
  ASSERT_TRUE(eventually([&] { return events.seen().size() == 1; }));
  const Json status = events.seen()[0].second;
  EXPECT_EQ(Pelmo::resCode(status), 200);
  EXPECT_TRUE(status["content"].contains("networkStatus"));
  EXPECT_TRUE(onEngine([] { return MyPrefs::instance().isSync(); }));
  EXPECT_EQ(onEngine([] { return MyPrefs::instance().lastSyncTime(); }), "20261214093000");

  // The sales refused: nothing after them is sent; the flag cleared, the time kept.
  sale(1);
  shift(1);
  master("M1");
  // Order sync is on, so the order calls would follow if the cycle went on after the sales.
  onEngine([] { MyPrefs::instance().setUseOrderSync(true); });
  sim_.script(kSales, {resultStep("E1", "no")});
  const Json answer = invoke("sync.uploadNow");
  EXPECT_EQ(Pelmo::resCode(answer), 200);
  EXPECT_EQ(answer["content"]["syncStatus"], false);
  EXPECT_EQ(answer["content"]["syncLastTime"], "20261214093000");
  EXPECT_TRUE(eventually([&] { return events.seen().size() == 2; }));
  // Everything that would come after the sales in the cycle was never called.
  for (const char* later : {kCashier, kReports, kSettings, kPut, kDelete, kMasters})
    EXPECT_TRUE(sim_.received(later).empty()) << later;

  // Order sync off: no order call; everything else goes up in one cycle.
  onEngine([] { MyPrefs::instance().setUseOrderSync(false); });
  const Json next = invoke("sync.uploadNow");
  EXPECT_EQ(next["content"]["syncStatus"], true);
  streamsEnded();
  // The refused request was still accepted by the simulator, so sent counts it as well.
  EXPECT_EQ(sent<api::v1::SalesData>(kSales).size(), 2u);  // the refused one, then this
  EXPECT_EQ(sent<api::v1::CashierData>(kCashier).size(), 1u);
  EXPECT_EQ(sent<api::v1::PaymentApprovalMaster>(kMasters).size(), 1u);
  EXPECT_TRUE(sim_.received(kPut).empty());
  EXPECT_TRUE(sim_.received(kDelete).empty());
}

// An offline start holds no token. The cycle logs in with the stored credentials once the
// back office answers again, without an outside "sync.login"; until then "uploadNow" says
// that nothing went up.
TEST_F(UploadTest, AfterAnOfflineStartTheCycleLogsInByItselfAndUploads) {
  // Stored puts the simulator's credentials into the operation settings and clears the id and
  // password on the way out.
  const backoffice::Credentials credentials;
  struct Stored {
    explicit Stored(const backoffice::Credentials& c) {
      onEngine([&] {
        OperationBL& operation = OperationBL::instance();
        operation.setUserType(c.userType);
        operation.setLoginDomain(c.domain);
        operation.setLoginId(c.id);
        operation.setLoginPassword(c.password);
      });
    }
    ~Stored() {
      onEngine([] {
        OperationBL::instance().setLoginId("");
        OperationBL::instance().setLoginPassword("");
      });
    }
  } stored(credentials);
  // The simulator refuses calls and its auth answers 503, so the cycle's own login fails.
  sim_.setAvailable(false);
  sim_.scriptAuth({backoffice::AuthReply{503, ""}});
  onEngine([] {
    gRpcClient().setToken(std::nullopt);
    BackgroundService::instance().start();
  });
  sale(1);
  // The auth count before the cycles, so later counts can be compared.
  const std::size_t logins = sim_.authRequests().size();

  const Json offline = invoke("sync.uploadNow");
  EXPECT_EQ(Pelmo::resCode(offline), 503) << offline.dump();
  EXPECT_EQ(offline["content"]["syncStatus"], false);
  // "uploadNow" tried exactly one login, and no sales request was sent.
  EXPECT_EQ(sim_.authRequests().size(), logins + 1);
  EXPECT_TRUE(sent<api::v1::SalesData>(kSales).empty());

  sim_.setAvailable(true);
  // Both timers, upload and device state, are parked before the release, so one tick runs with the
  // server back.
  ASSERT_TRUE(eventually([&] { return onEngine([&] { return timers_->pending(); }) == 2; }));
  onEngine([&] { timers_->release(); });
  ASSERT_TRUE(eventually([&] { return sent<api::v1::SalesData>(kSales).size() == 1; }));
  EXPECT_TRUE(
      eventually([&] { return count("SELECT count(*) FROM SL1_SLS_HIS WHERE SYNCD_YN = 1") == 1; }));
  // The tick's cycle logged in once more by itself; relogins_ staying 0 shows that the re-login
  // callback was not used.
  EXPECT_EQ(sim_.authRequests().size(), logins + 2);
  EXPECT_EQ(relogins_, 0);
  EXPECT_TRUE(eventually([] { return onEngine([] { return MyPrefs::instance().isSync(); }); }));
}

// Starting twice still leaves one pair of timers: a 60-second upload tick and a one-day
// device-state tick.
TEST_F(UploadTest, TheTimersRunAsOnePairAndATickDuringACycleIsSkipped) {
  onEngine([] {
    BackgroundService::instance().start();
    BackgroundService::instance().start();  // a second device start-up
  });
  EXPECT_EQ(onEngine([&] { return timers_->pending(); }), 2);  // one upload, one device state
  EXPECT_EQ(timers_->sleeps, (std::vector<std::chrono::seconds>{std::chrono::seconds(60),
                                                                std::chrono::seconds(86'400)}));
  Events events({"SYNC"});
  // One release runs one cycle, hence one SYNC event, and one device-state call.
  onEngine([&] { timers_->release(); });
  ASSERT_TRUE(eventually([&] { return events.seen().size() == 1; }));
  ASSERT_TRUE(eventually([&] { return sim_.received(kDeviceState).size() == 1; }));
  EXPECT_EQ(sent<api::v1::Notification>(kDeviceState)[0].common().targetapi(), "updateDeviceState");

  // A slow server: ticks while the cycle runs start nothing.
  sale(1);
  backoffice::Step slow;
  slow.delay = std::chrono::milliseconds(300);
  sim_.script(kSales, {slow});
  ASSERT_TRUE(eventually([&] { return onEngine([&] { return timers_->pending(); }) == 2; }));
  onEngine([&] { timers_->release(); });
  ASSERT_TRUE(eventually([&] { return sim_.received(kSales).size() == 1; }));
  // Each loop waits until both timers are parked again before releasing them; the ticks that land
  // during the slow cycle start nothing.
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(eventually([&] { return onEngine([&] { return timers_->pending(); }) == 2; }));
    onEngine([&] { timers_->release(); });
  }
  // A cycle of its own runs after every cycle queued before it: none was.
  await(BackgroundService::instance().uploadData());
  ASSERT_TRUE(eventually([&] { return events.seen().size() >= 3; }));
  // Three events: the first tick, the slow cycle and the explicit cycle; the skipped ticks added
  // none.
  EXPECT_EQ(events.seen().size(), 3u);
  EXPECT_EQ(sim_.received(kSales).size(), 1u);
  // The sale went up once and is marked once.
  EXPECT_EQ(count("SELECT count(*) FROM SL1_SLS_HIS WHERE SYNCD_YN = 1"), 1);
}

// ---- order sync

TEST_F(UploadTest, OrderDeletionsTravelAsDayAndSerialAndRaiseOneOrderEvent) {
  // With nothing pending, each call answers with a message and sends no request.
  onEngine([] { MyPrefs::instance().setUseOrderSync(true); });
  EXPECT_EQ(await(client().putOrder())["message"], "No orders to put");
  EXPECT_EQ(await(client().deleteOrder())["message"], "No orders to delete");
  EXPECT_TRUE(sim_.received(kPut).empty());
  EXPECT_TRUE(sim_.received(kDelete).empty());

  // An id whose serial part is a number travels as that serial, 17; "_x" travels as serial 0, as
  // the event text shows.
  deletion(std::string(kDay) + "_17", true);
  deletion(std::string(kDay) + "_x", false);
  Events events({"order"});
  // A refusal: the answer carries it, nothing is marked, no event.
  sim_.script(kDelete, {resultStep("E2", "busy")});
  const Json refused = await(client().deleteOrder());
  EXPECT_EQ(refused["resCode"], "E2");
  EXPECT_EQ(refused["message"], "busy");
  EXPECT_EQ(count("SELECT count(*) FROM OD1_ODR_HIS_DEL WHERE SYNCD_YN = 1"), 0);

  const Json accepted = await(client().deleteOrder());
  EXPECT_EQ(accepted["resCode"], "00");
  const auto sent2 = sent<api::v1::OrderData>(kDelete).back();
  EXPECT_TRUE(sent2.content().isdelete());
  // The group id goes up equal to the store id.
  EXPECT_EQ(sent2.content().storeterminalgroupid(), sent2.content().storeid());
  ASSERT_EQ(sent2.content().orders_size(), 2);
  EXPECT_EQ(sent2.content().orders(0).orderhistory().commondate(), kDay);
  EXPECT_EQ(sent2.content().orders(0).orderhistory().commonserialnumber(), 17);
  EXPECT_TRUE(sent2.content().orders(0).orderhistory().isfinalized());
  EXPECT_EQ(sent2.content().orders(1).orderhistory().commonserialnumber(), 0);
  EXPECT_EQ(one("SELECT SYNCD_YN FROM OD1_ODR_HIS_DEL WHERE ID = '" + std::string(kDay) + "_17'"),
            "1");
  ASSERT_TRUE(eventually([&] { return events.seen().size() == 1; }));
  // One event lists every deleted order as day_serial followed by a space.
  EXPECT_EQ(events.seen()[0].second,
            "Order deleted: " + std::string(kDay) + "_17 " + std::string(kDay) + "_0 ");

  // The ids are read at every call: a terminal paired again sends under its new ones.
  onEngine([] { OperationBL::instance().setStoreTerminalId("T-NEW"); });
  deletion(std::string(kDay) + "_18", false);
  await(client().deleteOrder());
  EXPECT_EQ(sent<api::v1::OrderData>(kDelete).back().content().storeterminalid(), "T-NEW");
}

// ---- history download

class HistoryDownloadTest : public UploadTest {
 protected:
  // The history reply points the S3 download at the local HttpRecorder; the secret key "SK" must
  // never reach the log.
  HistoryDownloadTest() {
    api::v1::S3File reply;
    auto* c = reply.mutable_content();
    c->set_endpoint("http://127.0.0.1:" + std::to_string(store_.port()));
    c->set_region("r1");
    c->set_accesskey("AK");
    c->set_secretkey("SK");
    c->set_bucket("history");
    c->set_key("h.zlib");
    sim_.setReply(kHistory, reply);
  }

  // Two sales with tips from another terminal, one shift under serial 5, one empty daily report
  // and one approval master.
  static table::SalesAndReportTables snapshot() {
    table::SalesAndReportTables t;
    for (int n : {1, 2}) {
      auto* s = t.add_saleshistory();
      s->set_commondate(kDay);
      s->set_saleserialnumber(n);
      s->set_orderlink("L" + std::to_string(n));
      s->set_totalamount(1000 * n);
      auto* tip = t.add_salesaccounthistorytip();
      tip->set_commondate(kDay);
      tip->set_saleserialnumber(n);
      tip->set_salesaccountserialnumber(1);
      tip->set_storeterminalid("OTHER-TERMINAL");
    }
    auto* shift = t.add_cashierbankhistory();
    shift->set_commondate(kDay);
    shift->set_commonserialnumber(5);
    shift->set_cashdrawsectioncode("01");
    t.add_dailyreporthistory();
    auto* m = t.add_approvalmaster();
    m->set_approval_masterid("AM1");
    m->set_amount("500");
    return t;
  }

  HttpRecorder store_;
};

TEST_F(HistoryDownloadTest, TheHistoryReplacesTheUploadedRowsOnceAndAllOrNothing) {
  sale(9);  // not uploaded yet: stays
  store_.script({{200, {zlibOf(snapshot().SerializeAsString())}}});
  LogCapture log;
  for (int round = 0; round < 2; ++round) {
    // Two rounds of the same object: the second replaces the rows of the first, so each table
    // holds them once.
    const Json answer = invoke("sync.downloadSales");
    EXPECT_EQ(Pelmo::resCode(answer), 200);
  }
  // Two downloaded sales plus sale 9, which was not uploaded yet.
  EXPECT_EQ(count("SELECT count(*) FROM SL1_SLS_HIS"), 3);
  EXPECT_EQ(one("SELECT CHECK_LINK FROM SL1_SLS_HIS WHERE SL_SNO = 2"), "L2");
  EXPECT_EQ(one("SELECT SYNCD_YN FROM SL1_SLS_HIS WHERE SL_SNO = 2"), "1");
  EXPECT_EQ(one("SELECT SYNCD_YN FROM SL1_SLS_HIS WHERE SL_SNO = 9"), "0");
  EXPECT_EQ(count("SELECT count(*) FROM SL1_SLS_ACC_HIS_TIP"), 3);
  // The downloaded tips take this terminal's id in place of OTHER-TERMINAL; sale 9's own tip has
  // none.
  EXPECT_EQ(count("SELECT count(*) FROM SL1_SLS_ACC_HIS_TIP WHERE STR_TRM_ID = 'TRM1'"), 2);
  EXPECT_EQ(one("SELECT STR_TRM_ID FROM BI1_CSHR_BNK_HIS"), "TRM1");
  EXPECT_EQ(one("SELECT AMOUNT FROM PA1_APPR_MASTER WHERE PA1_APPR_MASTER_ID = 'AM1'"), "500");
  // Each count is logged once per round, hence two of each line.
  EXPECT_EQ(countIn(log, "Add: cashIO=0 banks=1 bills=0"), 2);
  EXPECT_EQ(countIn(log, "Add: sales=2 items=0 discount=0 accounts=0 details=0 tips=2"), 2);
  EXPECT_EQ(countIn(log, "Add: reports=1 payments=0"), 2);
  EXPECT_EQ(countIn(log, "Add: masters=1"), 2);
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("SK"), std::string::npos) << line;

  // Not a zlib stream, or a failure late in the storing (the report rebuild): every table
  // as before.
  std::vector<std::string> rebuilt;
  // The rebuild hook records the days it gets and then throws, a failure late in the storing.
  onEngine([&] {
    DownloadService::reportRebuild() = [&](const std::vector<std::string>& days) {
      rebuilt = days;
      throw std::runtime_error("report rebuild failed");
    };
  });
  auto changed = snapshot();
  changed.mutable_saleshistory(0)->set_totalamount(1);
  changed.mutable_cashierbankhistory(0)->set_commonserialnumber(6);
  // The plain bytes fail before anything is stored; the changed snapshot fails at the rebuild; in
  // both cases the totals, the shift serial and the master count stay as before.
  for (const std::string& object :
       {std::string("plain bytes"), zlibOf(changed.SerializeAsString())}) {
    store_.script({{200, {object}}});
    const Json failed = invoke("sync.downloadSales");
    EXPECT_EQ(Pelmo::resCode(failed), 500);
    EXPECT_EQ(Pelmo::resMessage(failed), "Fail to download sales data");
    EXPECT_EQ(count("SELECT count(*) FROM SL1_SLS_HIS"), 3);
    EXPECT_EQ(one("SELECT TOT_AMT FROM SL1_SLS_HIS WHERE SL_SNO = 1"), "1000.0");
    EXPECT_EQ(one("SELECT group_concat(COM_SNO) FROM BI1_CSHR_BNK_HIS"), "5");
    EXPECT_EQ(count("SELECT count(*) FROM PA1_APPR_MASTER"), 1);
  }
  // Only the second object reached the rebuild, with the one sales day of the snapshot.
  EXPECT_EQ(rebuilt, std::vector<std::string>{kDay});  // every sales day
  // The hook is reset to do nothing so later tests are not affected.
  onEngine([] { DownloadService::reportRebuild() = [](const std::vector<std::string>&) {}; });
}

// ---- a day offline

// Keys of every row the simulator took, per table; each must appear exactly once.
class Taken {
 public:
  // Counts every time a key of a table is taken.
  void add(const std::string& table, const std::string& key) { ++seen_[table][key]; }
  std::size_t rows(const std::string& table) const {
    auto found = seen_.find(table);
    return found == seen_.end() ? 0 : found->second.size();
  }
  // Lists each key taken other than once, as "table key xN", so a failure shows what went twice.
  std::vector<std::string> twice() const {
    std::vector<std::string> out;
    for (const auto& [table, keys] : seen_)
      for (const auto& [key, n] : keys)
        if (n != 1) out.push_back(table + " " + key + " x" + std::to_string(n));
    return out;
  }

 private:
  std::map<std::string, std::map<std::string, int>> seen_;
};

TEST_F(UploadTest, ADayOfflineGoesUpExactlyOnceWhateverOverlaps) {
  constexpr int kSalesCount = 600, kShifts = 300, kOrders = 200, kDeletions = 100, kLogs = 500;
  // All rows are written in one transaction; order sync is on so orders and deletions go up as
  // well.
  onEngine([&] {
    MyPrefs::instance().setUseOrderSync(true);
    sqlite::Transaction transaction(world_.db().database());
    for (int n = 1; n <= kSalesCount; ++n) {
      auto header = keyed<entity::SalesHistory>(n);
      BaseBL::saleHDao().insertOne(header);
      BaseBL::saleItemDao().insertOne(keyed<entity::SalesHistoryItem>(n));
      BaseBL::saleACDao().insertOne(keyed<entity::SalesAccountHistory>(n));
      BaseBL::saleACDetailDao().insertOne(keyed<entity::SalesAccountHistoryDetails>(n));
      BaseBL::saleTipDao().insertNew(keyed<entity::SalesAccountHistoryTip>(n));
      BaseBL::salesHistoryDiscountDao().insertOne(keyed<entity::SalesHistoryDiscount>(n));
    }
    for (int n = 1; n <= kShifts; ++n) {
      entity::CashierBankHistory s;
      s.commonDate = kDay;
      s.commonSerialNumber = n;
      s.cashdrawSectionCode = "01";
      s.synchronizedYn = false;
      s.lastRevisionDatetime = kRev;
      s.createId();
      BaseBL::cashierBankHistoryDao().insertOne(s);
    }
    for (int n = 1; n <= kOrders; ++n) {
      entity::OrderHistory o;
      o.commonDate = kDay;
      o.commonSerialNumber = n;
      o.tableId = "T1";
      o.synchronizedYn = false;
      o.lastRevisionDatetime = kRev;
      o.createId();
      BaseBL::orderHistoryDao().insertOne(o);
    }
    for (int n = 1; n <= kDeletions; ++n) {
      entity::OrderHistoryDeletion d;
      // Deletion serials run from 10001 to 10100.
      d.id = std::string(kDay) + "_" + std::to_string(10'000 + n);
      d.stateCode = "00";
      BaseBL::orderHistoryDeletionDao().insertOne(d);
    }
    for (int n = 1; n <= kLogs; ++n) {
      entity::ApprovalMaster m;
      m.id = "M" + std::to_string(n);
      m.synchronizedYn = false;
      BaseBL::approvalMasterDao().insertOne(m);
      entity::ApprovalSrLog l;
      l.id = "L" + std::to_string(n);
      l.synchronizedYn = false;
      BaseBL::approvalSrLogDao().insertOne(l);
    }
    transaction.commit();
  });
  onEngine([&] {
    sqlite::Transaction transaction(traceDatabaseSlot.get().database());
    for (int n = 1; n <= kLogs; ++n) {
      entity::TraceLog row;
      row.id = n;
      row.log = "line";
      row.lastRevisionDatetime = kRev;
      row.synchronizedYn = false;
      BaseBL::traceLogDao().insertOne(row);
    }
    transaction.commit();
  });

  // Offline: cycles and post-payment uploads fail, nothing is marked.
  sim_.setAvailable(false);
  onEngine([] { BackgroundService::instance().start(); });
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(invoke("sync.uploadNow")["content"]["syncStatus"], false);
    onEngine([] { BackgroundService::startSalesUpload(true); });
  }
  EXPECT_EQ(count("SELECT count(*) FROM SL1_SLS_HIS WHERE SYNCD_YN = 1"), 0);

  // Back, but slow: ticks, "uploadNow", post-payment uploads and order pushes overlap.
  backoffice::Step slow;
  // A 20 ms delay on the four unary methods makes the calls of the next rounds overlap.
  slow.delay = std::chrono::milliseconds(20);
  for (const char* method : {kSales, kCashier, kPut, kDelete})
    sim_.setResponder(method, [slow](const std::string&) { return std::optional(slow); });
  sim_.setAvailable(true);
  std::vector<std::future<Json>> nows;
  // Each of four rounds releases the timers, starts an "uploadNow", a post-payment upload and an
  // order push, all at once on the engine.
  for (int round = 0; round < 4; ++round) {
    onEngine([&] {
      timers_->release();
      nows.push_back(
          asio::co_spawn(Engine::instance().executor(), Sync::uploadNow(), asio::use_future));
      BackgroundService::startSalesUpload(true);
      // The int argument is not used; each push puts its orders first and then deletes.
      auto pushes = [](int) -> asio::awaitable<void> {
        co_await OrderSyncClient::current().putOrder();
        co_await OrderSyncClient::current().deleteOrder();
      };
      asio::co_spawn(Engine::instance().executor(), pushes(round), asio::detached);
    });
  }
  // Every "uploadNow" must end within 20 seconds and answer 200.
  for (auto& now : nows) {
    ASSERT_EQ(now.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(Pelmo::resCode(now.get()), 200);
  }
  // Waits until the sales and deletions are all marked, then runs one more cycle and waits for its
  // streams, so every log row has gone up too.
  ASSERT_TRUE(eventually([&] {
    return count("SELECT count(*) FROM SL1_SLS_HIS WHERE SYNCD_YN = 0") == 0 &&
           count("SELECT count(*) FROM OD1_ODR_HIS_DEL WHERE SYNCD_YN = 0") == 0;
  }));
  await(BackgroundService::instance().uploadData());
  streamsEnded();

  Taken taken;
  // Joins the day and the serials with "/", so key("20261214", 5, 1) gives "20261214/5/1".
  auto key = [](const std::string& day, auto... parts) {
    std::string out = day;
    ((out += "/" + std::to_string(parts)), ...);
    return out;
  };
  for (const auto& r : sent<api::v1::SalesData>(kSales)) {
    for (const auto& h : r.content().saleshistory())
      taken.add("sale", key(h.commondate(), h.saleserialnumber()));
    for (const auto& l : r.content().saleshistoryitem())
      taken.add("line", key(l.commondate(), l.saleserialnumber(), l.itemserialnumber()));
    for (const auto& p : r.content().salesaccounthistory())
      taken.add("payment", key(p.commondate(), p.saleserialnumber()));
    for (const auto& d : r.content().salesaccounthistorydetails())
      taken.add("detail", key(d.commondate(), d.saleserialnumber()));
    for (const auto& t : r.content().salesaccounthistorytip())
      taken.add("tip", key(t.commondate(), t.saleserialnumber()));
    for (const auto& d : r.content().saleshistorydiscount())
      taken.add("discount", key(d.commondate(), d.saleserialnumber()));
  }
  for (const auto& r : sent<api::v1::CashierData>(kCashier))
    for (const auto& s : r.content().cashierbankhistory())
      taken.add("shift", key(s.commondate(), s.commonserialnumber()));
  for (const auto& r : sent<api::v1::OrderData>(kPut))
    for (const auto& o : r.content().orders())
      taken.add("order", key(o.orderhistory().commondate(), o.orderhistory().commonserialnumber()));
  for (const auto& r : sent<api::v1::OrderData>(kDelete))
    for (const auto& o : r.content().orders())
      taken.add("deletion",
                key(o.orderhistory().commondate(), o.orderhistory().commonserialnumber()));
  for (const auto& m : sent<api::v1::LogMessage>(kTrace))
    taken.add("trace", std::to_string(m.content().logid()));
  for (const auto& m : sent<api::v1::PaymentApprovalMaster>(kMasters))
    taken.add("master", m.content().id());
  for (const auto& m : sent<api::v1::PaymentApprovalSrLog>(kSrLogs))
    taken.add("srlog", m.content().id());

  // No row of any table was taken twice.
  EXPECT_EQ(taken.twice(), std::vector<std::string>{});
  for (const char* t : {"sale", "line", "payment", "detail", "tip", "discount"})
    EXPECT_EQ(taken.rows(t), static_cast<std::size_t>(kSalesCount)) << t;
  EXPECT_EQ(taken.rows("shift"), static_cast<std::size_t>(kShifts));
  EXPECT_EQ(taken.rows("order"), static_cast<std::size_t>(kOrders));
  EXPECT_EQ(taken.rows("deletion"), static_cast<std::size_t>(kDeletions));
  EXPECT_EQ(taken.rows("trace"), static_cast<std::size_t>(kLogs));
  EXPECT_EQ(taken.rows("master"), static_cast<std::size_t>(kLogs));
  EXPECT_EQ(taken.rows("srlog"), static_cast<std::size_t>(kLogs));
  for (const char* t : {"SL1_SLS_HIS", "SL1_SLS_HIS_ITM", "SL1_SLS_ACC_HIS", "SL1_SLS_ACC_HIS_DTL",
                        "SL1_SLS_ACC_HIS_TIP", "SL1_SLS_HIS_DC", "BI1_CSHR_BNK_HIS", "OD1_ODR_HIS",
                        "OD1_ODR_HIS_DEL", "PA1_APPR_MASTER", "PA1_APPR_SRLOG"})
    EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + t + " WHERE SYNCD_YN = 0"), 0) << t;
  EXPECT_TRUE(onEngine([] { return TraceBL::instance().getNotSynced().empty(); }));
  EXPECT_TRUE(onEngine([] { return MyPrefs::instance().isSync(); }));

  // The next cycle sends only what was written since.
  const std::size_t salesCalls = sim_.received(kSales).size();
  sale(kSalesCount + 1);
  await(BackgroundService::instance().uploadData());
  ASSERT_EQ(sim_.received(kSales).size(), salesCalls + 1);
  const auto last = sent<api::v1::SalesData>(kSales).back().content();
  ASSERT_EQ(last.saleshistory_size(), 1);
  EXPECT_EQ(last.saleshistory(0).saleserialnumber(), kSalesCount + 1);
}

// ---- application update

class ScriptedDownloader final : public UpdateDownloader {
 public:
  // Records the URL and file name, then plays the script at once through onStatus.
  void download(std::string url, std::string fileName, OnStatus onStatus) override {
    urls.push_back(url);
    files.push_back(fileName);
    for (const Status& status : script) onStatus(status);
  }
  std::vector<Status> script;
  std::vector<std::string> urls, files;
};

TEST_F(UploadTest, AnUpdateReportsItsProgressAndTheFirstAnsweringStatusAnswers) {
  using Kind = UpdateDownloader::Kind;
  ScriptedDownloader downloader;
  onEngine([&] {
    UpdateDownloader::install(&downloader);
    DeploymentConfig::setUpdateServer("http://updates.local");
    serverRegion = "KZ";
  });
  Events events({"DOWNLOAD"});
  downloader.script = {{Kind::Downloading, "10"},
                       {Kind::Downloading, "55.9"},
                       {Kind::Installing, {}},
                       {Kind::ChecksumError, {}},
                       {Kind::Downloading, {}}};
  const Json ok =
      invoke("sync.updateApp", {{"packageName", "com.pelmo.kiosk"}, {"versionName", "1.2.3"}});
  EXPECT_EQ(Pelmo::resCode(ok), 200);
  EXPECT_EQ(Pelmo::resMessage(ok), "Download complete");
  EXPECT_EQ(downloader.urls.back(), "http://updates.local/update_kz/com.pelmo.kiosk/1.2.3.apk");
  EXPECT_EQ(downloader.files.back(), "1.2.3.apk");
  ASSERT_TRUE(eventually([&] { return events.seen().size() == 3; }));
  // Three DOWNLOAD events: 10, then 55 with the fraction dropped, then 0.
  EXPECT_EQ(events.seen()[0].second, 10);
  EXPECT_EQ(events.seen()[1].second, 55);
  EXPECT_EQ(events.seen()[2].second, 0);

  // Region ALL uses the plain update folder; a checksum error with no install before it answers
  // "Download failed".
  onEngine([] { serverRegion = "ALL"; });
  downloader.script = {{Kind::Downloading, "5"}, {Kind::ChecksumError, {}}};
  const Json failed = invoke("sync.updateApp", {{"packageName", "p"}, {"versionName", "2"}});
  EXPECT_EQ(Pelmo::resMessage(failed), "Download failed");
  EXPECT_EQ(downloader.urls.back(), "http://updates.local/update/p/2.apk");

  // Names that could leave their folder: refused before anything is fetched.
  const std::size_t asked = downloader.urls.size();
  // Each pair holds a path separator, "..", a query mark or an empty version, and is refused with
  // 400 before any download.
  for (const auto& [name, version, refused] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"../etc", "1", "Invalid packageName"},
           {"a/b", "1", "Invalid packageName"},
           {"p", "1..2", "Invalid versionName"},
           {"p", "1?x=2", "Invalid versionName"},
           {"p", "", "Invalid versionName"}}) {
    const Json answer = invoke("sync.updateApp", {{"packageName", name}, {"versionName", version}});
    EXPECT_EQ(Pelmo::resCode(answer), 400) << name << " " << version;
    EXPECT_EQ(Pelmo::resMessage(answer), refused);
  }
  EXPECT_EQ(downloader.urls.size(), asked);
  // A missing packageName answers 500.
  const Json missing = invoke("sync.updateApp", {{"versionName", "1"}});
  EXPECT_EQ(Pelmo::resCode(missing), 500);

  // This platform's own downloader cannot install.
  onEngine([] { UpdateDownloader::install(nullptr); });
  const Json none = invoke("sync.updateApp", {{"packageName", "p"}, {"versionName", "3"}});
  EXPECT_EQ(Pelmo::resCode(none), 500);
  EXPECT_EQ(Pelmo::resMessage(none), "Download failed");
  // The update server and region are reset for the next tests.
  onEngine([] {
    DeploymentConfig::setUpdateServer(std::nullopt);
    serverRegion.clear();
  });
}

}  // namespace
}  // namespace pelmo::testing
