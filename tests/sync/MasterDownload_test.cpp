// The master-data and menu downloads against the back-office simulator, with a loopback
// HTTP server standing in for the object store (its signatures checked independently).
#include <zlib.h>

#include <api/v1/table/snapshots.pb.h>

#include "SyncFixture.h"
#include "sync/DownloadService.h"
#include "sync/S3Client.h"
#include "sync/testing/HttpRecorder.h"
#include "sync/testing/SigV4Verifier.h"

namespace pelmo::testing {
namespace {

using api::v1::table::AllTables;

// Distinctive keys, so the log scan in the first test can tell whether either one was ever
// printed.
constexpr const char* kAccessKey = "AKIA-ACCESS-7Q2";
constexpr const char* kSecretKey = "secret/Key+9zX";

// Builds a raw deflate stream: windowBits -15 means no zlib header and no Adler-32 trailer. This
// is the form the download must refuse as not zlib.
std::string rawDeflateOf(const std::string& bytes) {
  z_stream s{};
  deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case output size, so the single Z_FINISH call below completes the
  // whole stream in one pass.
  std::string out(deflateBound(&s, bytes.size()), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  s.avail_in = static_cast<uInt>(bytes.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  // Trims the buffer to the bytes actually written.
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// A small snapshot: rows in a few tables on both sides of the item table.
AllTables snapshot() {
  // Each table gets one row except the item table, which gets two; these are the counts {1, 1, 2,
  // 1, 1, 1, 1} that counts() reports after a good download.
  AllTables t;
  auto* account = t.add_accountsubject();
  account->set_accountsubjectid("ACC1");
  // Revision stamps; after a download, the next LastModified request must carry them as the newest
  // revision held for each table.
  account->set_lastrevisiondatetime("20261201000000000");
  account->set_statecode("00");
  auto* group = t.add_itemgroup();
  group->set_itemgroupid("GRP1");
  group->set_storeid("STORE-DROPPED");
  group->set_statecode("00");
  for (const char* id : {"ITM1", "ITM2"}) {
    auto* item = t.add_item();
    item->set_itemid(id);
    item->set_itemname(std::string("Menu ") + id);
    item->set_sellingprice(4500.5);
    item->set_openpriceyn(true);
    item->set_storeid("STORE-DROPPED");
    item->set_linkinfo("dropped");
    item->set_lastrevisiondatetime("20261213120000000");
  }
  auto* option = t.add_optiongroup();
  option->set_optiongroupid("OPT1");
  // Menu group G1 with section 01 is stored under the ID "G1_01".
  auto* use = t.add_menugroupuse();
  use->set_menugroupid("G1");
  use->set_businesssectioncode("01");
  auto* button = t.add_menuitem();
  button->set_menuitemid("MIT1");
  button->set_statecode("00");
  auto* memo = t.add_kitchenmemo();
  memo->set_kitchenmemoid("KM1");
  memo->set_kitchenmemo("no onions");
  return t;
}

class MasterDownloadTest : public SyncTest {
 protected:
  // Every test starts logged in, with the all-tables reply pointing the client at the loopback
  // recorder in region ap-northeast-2.
  MasterDownloadTest() {
    api::v1::S3File reply;
    auto* c = reply.mutable_content();
    c->set_endpoint("http://127.0.0.1:" + std::to_string(store_.port()));
    c->set_region("ap-northeast-2");
    c->set_accesskey(kAccessKey);
    c->set_secretkey(kSecretKey);
    c->set_bucket("snapshots");
    c->set_key("store1/all.zlib");
    // bucket2 becomes the client's image bucket, which the first test checks after downloading.
    c->set_bucket2("images");
    sim_.setReply(kAllTables, reply);
    EXPECT_TRUE(login());
  }

  // Runs the full snapshot download to completion and returns whether it succeeded.
  bool download() { return await(client().downloadTables()); }
  // Reads the first column of the first row as text. It returns markers for no row and for NULL,
  // so an empty string and a NULL compare differently.
  std::string one(const std::string& sql) {
    auto statement = world_.db().database().prepare(sql);
    if (!statement->step()) return "(no row)";
    if (statement->columnType(0) == 5 /* SQLITE_NULL */) return "(null)";
    return std::string(statement->columnText(0));
  }
  // Rows of the tables a download writes into, to show that nothing changed.
  std::vector<std::int64_t> counts() {
    // The table order here fixes the positions in each expected vector: accounts, item groups,
    // items, option groups, menu group uses, menu items, kitchen memos.
    std::vector<std::int64_t> out;
    for (const char* table : {"BA1_ACC_SBJ", "IT1_ITM_GRP", "IT1_ITM", "IT1_OPT_GRP",
                              "ST1_MNU_GRP_USE", "ST1_MNU_ITM", "ST1_KTCHN_MMO"}) {
      auto statement = world_.db().database().prepare(std::string("SELECT count(*) FROM ") + table);
      statement->step();
      out.push_back(statement->columnInt64(0));
    }
    return out;
  }

  // The loopback server standing in for the object store; each test scripts its replies and reads
  // back the requests it received.
  HttpRecorder store_;
};

TEST_F(MasterDownloadTest, ASnapshotIsFetchedSignedInflatedAndStoredTableByTable) {
  // One scripted reply: the snapshot serialised and zlib-compressed, as the store would hold it.
  store_.script({{200, {zlibOf(snapshot().SerializeAsString())}}});
  LogCapture log;
  ASSERT_TRUE(download());

  const auto requests = sent<api::v1::LastModified>(kAllTables);
  ASSERT_EQ(requests.size(), 1u);
  const auto& names = requests[0].content().tablenames();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            std::vector<std::string>(DownloadService::tableNames().begin(),
                                     DownloadService::tableNames().end()));
  // One stamp for each table name, all "0" because nothing is held before the first download.
  EXPECT_EQ(requests[0].content().times_size(), 31);
  for (const auto& stamp : requests[0].content().times()) EXPECT_EQ(stamp, "0");
  EXPECT_EQ(requests[0].common().targetapi(), "business.allTables");

  const auto fetched = store_.requests();
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].target, "/snapshots/store1/all.zlib");
  // An empty string from the verifier means the signature, recomputed with the secret key,
  // matches.
  EXPECT_EQ(SigV4Verifier::verify(fetched[0], kSecretKey), "");
  EXPECT_EQ(onEngine([] { return S3Client::instance().imageBucket(); }), "images");

  EXPECT_EQ(one("SELECT ID FROM ST1_MNU_GRP_USE"), "G1_01");
  EXPECT_EQ(one("SELECT SYNCD_YN FROM IT1_ITM WHERE ITM_ID = 'ITM1'"), "1");
  // The items set no state code, and STAT_CD reads back as an empty string rather than NULL.
  EXPECT_EQ(one("SELECT STAT_CD FROM IT1_ITM WHERE ITM_ID = 'ITM1'"), "");
  EXPECT_EQ(one("SELECT ITM_NM FROM IT1_ITM WHERE ITM_ID = 'ITM2'"), "Menu ITM2");
  // The double 4500.5 reads back as the text "4500.5".
  EXPECT_EQ(one("SELECT SELL_PRICE FROM IT1_ITM WHERE ITM_ID = 'ITM2'"), "4500.5");
  EXPECT_EQ(one("SELECT SYNCD_YN FROM IT1_ITM_GRP"), "1");
  EXPECT_EQ(one("SELECT KTCHN_MMO_CNTNT FROM ST1_KTCHN_MMO"), "no onions");
  EXPECT_EQ(one("SELECT STAT_CD FROM IT1_OPT_GRP"), "");  // absent on the wire: empty, not null
  EXPECT_EQ(counts(), (std::vector<std::int64_t>{1, 1, 2, 1, 1, 1, 1}));

  int countLines = 0;
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find(kAccessKey), std::string::npos) << line;
    EXPECT_EQ(line.find(kSecretKey), std::string::npos) << line;
    if (line.find(" count: ") != std::string::npos) ++countLines;
  }
  EXPECT_EQ(countLines, 31);  // every hook is called, also for an empty list
  EXPECT_EQ(countIn(log, "[DownloadService]Item count: 2"), 1);
  EXPECT_EQ(countIn(log, "[DownloadService]Store count: 0"), 1);
  // The log names the endpoint, region, bucket and key, but never either key, as the loop above
  // checks.
  EXPECT_EQ(countIn(log, "+++ Download S3 file: http://127.0.0.1:" + std::to_string(store_.port()) +
                      "/ap-northeast-2/snapshots/store1/all.zlib"),
            1);

  // The next request carries the newest revision held per table.
  ASSERT_TRUE(download());
  // The stamps of the second request line up with the table names: index 0 is the account table
  // and index 14 the item table.
  const auto again = sent<api::v1::LastModified>(kAllTables).back().content();
  EXPECT_EQ(again.times(0), "20261201000000000");   // AccountSubject
  EXPECT_EQ(again.times(14), "20261213120000000");  // Item
}

TEST_F(MasterDownloadTest, EveryFailureAnswersFalseAndChangesNoTable) {
  const std::string encoded = snapshot().SerializeAsString();
  const std::string whole = zlibOf(encoded);
  // Only an endpoint is set, so the reply carries no common header.
  api::v1::S3File headerless;
  headerless.mutable_content()->set_endpoint("http://127.0.0.1:1");
  struct Case {
    const char* what;
    std::optional<backoffice::Step> reply;
    HttpRecorder::Reply object;
    const char* failLine;
    // Both caps keep their normal values unless a case names them.
    std::size_t cap = S3Client::kInflatedCap;
    std::size_t objectCap = S3Client::kDefaultMaxObjectBytes;
  };
  // A back-office refusal: the download must fail before the store is asked.
  backoffice::Step refused;
  refused.resCode = "E1";
  refused.resMessage = "no snapshot";
  backoffice::Step noHeader;
  noHeader.reply = headerless.SerializeAsString();
  // A store reply is a status with one or more body chunks; a trailing false means no length is
  // announced. Dropping the last 4 bytes removes only the Adler-32 trailer and leaves the deflate
  // data whole. whole.size() - 1 is one byte below the object, so the object is refused. The last
  // case sets the cap to whole.size() + 4, exactly the body with "tail"; it fails only on the
  // trailing bytes, so a body equal to the cap is accepted.
  const Case cases[] = {
      {"refused reply", refused, {}, "+++ Request S3 file >>> FAIL (no snapshot)"},
      {"reply without header", noHeader, {}, "+++ Request S3 file >>> FAIL ()"},
      {"missing object", std::nullopt,
       {404, {"<Error><Code>NoSuchKey</Code><Message>gone</Message></Error>"}},
       "+++ Download/Process S3 file >>> FAIL (NoSuchKey"},
      {"plain encoding, not zlib", std::nullopt, {200, {encoded}}, "FAIL (Not a zlib stream"},
      {"raw deflate, not zlib", std::nullopt, {200, {rawDeflateOf(encoded)}}, "FAIL (Not a zlib"},
      {"trailer cut off (the rows alone would decode)", std::nullopt,
       {200, {whole.substr(0, whole.size() - 4)}}, "FAIL (Truncated zlib stream"},
      {"bytes after the stream", std::nullopt, {200, {whole + "tail"}},
       "FAIL (Bytes after the end"},
      {"undecodable container", std::nullopt, {200, {zlibOf("\xff\xff\xff\xff")}},
       "FAIL (The table snapshot does not decode"},
      {"inflated size above the cap", std::nullopt, {200, {whole}}, "FAIL (Inflated snapshot exceeds",
       64},
      // The object itself is capped before it is held whole: by its announced length, and
      // as it streams when no length is announced.
      {"announced length above the object cap", std::nullopt, {200, {whole}},
       "FAIL (The object is larger than", S3Client::kInflatedCap, whole.size() - 1},
      {"streamed bytes above the object cap", std::nullopt,
       {200, {whole.substr(0, 8), whole.substr(8)}, false}, "FAIL (The object is larger than",
       S3Client::kInflatedCap, whole.size() - 1},
      {"an object just at the cap is no reason to refuse", std::nullopt,
       {200, {whole + "tail"}, false}, "FAIL (Bytes after the end",
       S3Client::kInflatedCap, whole.size() + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases without a back-office step keep the fixture's default S3File reply.
    if (c.reply) sim_.script(kAllTables, {*c.reply});
    store_.script({c.object});
    // Both caps are set on the engine thread before each download.
    onEngine([&] {
      client().setMaxSnapshotBytes(c.cap);
      S3Client::instance().setMaxObjectBytes(c.objectCap);
    });
    // The request count before the download, used to show that a refused reply never reaches the
    // store.
    const std::size_t fetches = store_.requests().size();
    LogCapture log;
    EXPECT_FALSE(download());
    EXPECT_EQ(countIn(log, c.failLine), 1);
    // Whatever stage the failure happens at, no table holds a row afterwards.
    EXPECT_EQ(counts(), (std::vector<std::int64_t>{0, 0, 0, 0, 0, 0, 0}));
    if (c.reply) {
      EXPECT_EQ(store_.requests().size(), fetches);  // the store is not asked
    }
  }
  // Only the object cap needs restoring, because the last case already set the snapshot cap back
  // to kInflatedCap.
  onEngine([] { S3Client::instance().setMaxObjectBytes(S3Client::kDefaultMaxObjectBytes); });
}

TEST_F(MasterDownloadTest, AFailingHookKeepsEarlierTablesAndLeavesLaterOnesUntouched) {
  store_.script({{200, {zlibOf(snapshot().SerializeAsString())}}});
  // The trigger aborts only ITM2's insert. The item count of 0 then shows that ITM1, written by
  // the same hook, is gone as well.
  world_.db().database().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON IT1_ITM WHEN NEW.ITM_ID = 'ITM2' "
      "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  LogCapture log;
  EXPECT_FALSE(download());
  EXPECT_EQ(countIn(log, "+++ Download/Process S3 file >>> FAIL ("), 1);
  // Fields 1 (accounts) and 15-16 (kitchen memos, item groups) before the items; the items'
  // own hook wrote nothing; option groups (18), menu group uses (23), buttons (24) after.
  EXPECT_EQ(counts(), (std::vector<std::int64_t>{1, 1, 0, 0, 0, 0, 1}));
}

TEST_F(MasterDownloadTest, DownloadsRunOneAtATime) {
  store_.script({{200, {zlibOf(snapshot().SerializeAsString())}}});
  backoffice::Step slow;
  // A 50 ms delay on the snapshot reply would let the menu download overtake it if the two ran
  // side by side.
  slow.delay = std::chrono::milliseconds(50);
  sim_.script(kAllTables, {slow});
  api::v1::ItemData menus;
  menus.mutable_content()->add_itemoption()->set_itemoptionid("IOP1");
  // One item option makes the menu download print a single count line, which marks where it
  // finished.
  sim_.setReply(kItemTables, menus);
  LogCapture log;
  // Both downloads are started on the engine executor before either is awaited, so both are in
  // flight together.
  auto first = asio::co_spawn(Engine::instance().executor(), client().downloadTables(),
                              asio::use_future);
  auto second = asio::co_spawn(Engine::instance().executor(), client().downloadMenuTables(),
                               asio::use_future);
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
  std::vector<std::string> order;
  for (const auto& line : log.lines()) {
    if (line.find("+++ Process S3 file >>> SUCCESS") != std::string::npos) order.push_back("all");
    if (line.find("[DownloadService]ItemOption count: 1") != std::string::npos)
      order.push_back("menu");
  }
  // Without the gate the menu download would be done while the snapshot reply is delayed.
  EXPECT_EQ(order, (std::vector<std::string>{"all", "menu"}));
}

TEST_F(MasterDownloadTest, MenuTablesComeInlineAndEmptyListsAreSkipped) {
  api::v1::ItemData reply;
  auto* button = reply.mutable_content()->add_menuitem();
  button->set_menuitemid("MIT9");
  button->set_statecode("00");
  sim_.setReply(kItemTables, reply);
  LogCapture log;
  // The ItemData reply carries the rows itself; the object store is not involved.
  EXPECT_TRUE(await(client().downloadMenuTables()));
  const auto requests = sent<api::v1::LastModified>(kItemTables);
  ASSERT_EQ(requests.size(), 1u);
  const auto& names = requests[0].content().tablenames();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            DownloadService::menuTableNames());
  // Ten stamps, one for each of the ten menu tables.
  EXPECT_EQ(requests[0].content().times_size(), 10);
  EXPECT_EQ(requests[0].common().targetapi(), "business.itemTables");
  // Only the non-empty menu item list logs a count line; the empty lists are skipped.
  EXPECT_EQ(countIn(log, "[DownloadService]"), 1);
  EXPECT_EQ(countIn(log, "[DownloadService]MenuItem count: 1"), 1);
  EXPECT_EQ(one("SELECT SYNCD_YN FROM ST1_MNU_ITM WHERE MNU_ITM_ID = 'MIT9'"), "1");

  backoffice::Step refused;
  refused.resCode = "E2";
  sim_.script(kItemTables, {refused});
  // A refused reply makes the menu download answer false.
  EXPECT_FALSE(await(client().downloadMenuTables()));
}

}  // namespace
}  // namespace pelmo::testing
