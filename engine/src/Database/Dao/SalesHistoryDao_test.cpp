/*
 * Tests the sale header, line and discount access objects against a database built in a temporary
 * folder. Each test gets a fresh fixture. Rows go in through the access objects or, where a stored
 * value must be unusual, through raw SQL. Results are compared as id lists, sorted wherever the
 * query has no ORDER BY.
 */
#include "Database/Dao/SalesHistoryDao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/Dao/SalesHistoryDiscountDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/testing/RecordFill.h"
#include "Database/testing/StatementCounter.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo::dao {
namespace {

using entity::SalesHistory;
using entity::SalesHistoryDiscount;
using entity::SalesHistoryItem;

// Builds a header with only id, business day and sale number set; every other field keeps its
// default.
SalesHistory sale(std::string id, std::optional<std::string> day, std::int64_t serial) {
  SalesHistory s;
  s.id = std::move(id);
  s.commonDate = std::move(day);
  s.saleSerialNumber = serial;
  return s;
}

// Unset ids become the text "null" so the lists compare as plain strings.
std::vector<std::string> idsOf(const auto& records) {
  std::vector<std::string> ids;
  for (const auto& r : records) ids.push_back(r.id.value_or("null"));
  return ids;
}

class SalesHistoryDaoTest : public ::testing::Test {
 protected:
  SalesHistoryDaoTest()
      : db_(PosDatabaseFactory::databaseBuilder("pandro-S.db").build()),
        sales_(db_->salesHistoryDao()),
        items_(db_->salesHistoryItemDao()),
        discounts_(db_->salesHistoryDiscountDao()) {}

  void raw(const std::string& sql) { db_->database().exec(sql); }

  // Declared before db_, so the folder is constructed before the database is built and destroyed
  // after it.
  pelmo::testing::TempDatabaseFolder folder_;
  std::shared_ptr<PosDatabase> db_;
  // References into db_, valid as long as the fixture holds db_.
  SalesHistoryDao& sales_;
  SalesHistoryItemDao& items_;
  SalesHistoryDiscountDao& discounts_;
};

TEST_F(SalesHistoryDaoTest, EveryTableRoundTripsEveryField) {
  // fieldsOf compares every column, so a field dropped or mistyped on write or read fails here.
  auto header = pelmo::testing::filledRecord<SalesHistory>(1);
  sales_.insertOne(header);
  EXPECT_EQ(pelmo::testing::fieldsOf(*sales_.findById(*header.id)),
            pelmo::testing::fieldsOf(header));

  auto line = pelmo::testing::filledRecord<SalesHistoryItem>(2);
  items_.insertOne(line);
  EXPECT_EQ(pelmo::testing::fieldsOf(*items_.findByKey(*line.commonDate, *line.saleSerialNumber,
                                                       *line.itemSerialNumber)),
            pelmo::testing::fieldsOf(line));

  auto discount = pelmo::testing::filledRecord<SalesHistoryDiscount>(3);
  discounts_.insertOne(discount);
  EXPECT_EQ(pelmo::testing::fieldsOf(*discounts_.findByKey(
                *discount.commonDate, *discount.saleSerialNumber, *discount.discountSerialNumber)),
            pelmo::testing::fieldsOf(discount));

  // An unset record reads back unset, except the header's cancel type, which reads empty.
  SalesHistory bare;
  bare.id = "bare";
  // Resetting stores NULL for CNCL_TP_CD; the default-built expected record still has its cancel
  // type, so equality proves normalized fills it back in.
  bare.cancelTypeCode.reset();
  sales_.insertOne(bare);
  SalesHistory expected;
  expected.id = "bare";
  EXPECT_EQ(pelmo::testing::fieldsOf(*sales_.findById("bare")), pelmo::testing::fieldsOf(expected));
}

TEST_F(SalesHistoryDaoTest, KeyLookupsAnswerNoneForUnknownKeys) {
  // One header at day D, number 1; every other key, and the line and discount tables, stay empty.
  sales_.insertOne(sale("D_0001", "D", 1));
  EXPECT_FALSE(sales_.findById("D_0002"));
  EXPECT_FALSE(sales_.findByKey("D", 2));
  EXPECT_EQ(sales_.findByKey("D", 1)->id, "D_0001");
  EXPECT_FALSE(items_.findByKey("D", 1, 1));
  EXPECT_FALSE(discounts_.findByKey("D", 1, 1));
  EXPECT_EQ(idsOf(sales_.findAllByDate("D")), std::vector<std::string>{"D_0001"});
  EXPECT_TRUE(sales_.findAllByDate("E").empty());
}

TEST_F(SalesHistoryDaoTest, CreationPeriodsIncludeBothBoundsAndSkipUnregisteredRows) {
  struct Row {
    const char* id;
    std::optional<std::string> registered;
    std::optional<double> total;
  };
  // Traced through the period 20240102000000000 to 20240102235959999: before is one millisecond
  // early and after one late, from and to sit on the bounds, never has no stamp. The plain query
  // keeps five rows; the not-cancel one also drops inside (-5) and unset (NULL total), keeping
  // zero.
  const std::vector<Row> rows = {
      {"before", "20240101235959999", 10},          {"from", "20240102000000000", 10},
      {"inside", "20240102120000000", -5},          {"zero", "20240102130000000", 0},
      {"unset", "20240102140000000", std::nullopt}, {"to", "20240102235959999", 10},
      {"after", "20240103000000000", 10},           {"never", std::nullopt, 10},
  };
  std::int64_t serial = 0;
  for (const Row& row : rows) {
    auto s = sale(row.id, "D", ++serial);
    s.firstRegistrationDatetime = row.registered;
    s.totalAmount = row.total;
    sales_.insertOne(s);
  }
  auto period = idsOf(sales_.findAllByCreationDate("20240102000000000", "20240102235959999"));
  // The period queries have no ORDER BY, so the ids are sorted before comparing.
  std::sort(period.begin(), period.end());
  EXPECT_EQ(period, (std::vector<std::string>{"from", "inside", "to", "unset", "zero"}));
  auto notCancel =
      idsOf(sales_.findAllByCreationDateNotCancel("20240102000000000", "20240102235959999"));
  std::sort(notCancel.begin(), notCancel.end());
  EXPECT_EQ(notCancel, (std::vector<std::string>{"from", "to", "zero"}));
}

TEST_F(SalesHistoryDaoTest, SyncFlagsSelectAndOrderTheUploads) {
  // id, flag, registration: NULL and 0 are pending, newest first and unregistered last;
  // only an exact 1 is synchronised; 2 reads as true yet belongs to neither list.
  raw("INSERT INTO SL1_SLS_HIS (ID, COM_DT, SL_SNO, SYNCD_YN, FRST_REG_DTTM) VALUES "
      "('a', 'D', 1, NULL, '20240101000000001'), ('b', 'D', 2, 0, '20240101000000003'),"
      "('c', 'D', 3, 0, NULL), ('d', 'D', 4, 1, '20240101000000002'),"
      "('e', 'D', 5, 2, '20240101000000004'), ('f', 'D', 6, NULL, '20240101000000002')");
  // Pending order traced by stamp: b at …003, f at …002, a at …001, then c, whose NULL stamp sorts
  // last.
  EXPECT_EQ(idsOf(sales_.findAllNotSynced()), (std::vector<std::string>{"b", "f", "a", "c"}));
  EXPECT_EQ(idsOf(sales_.findAllSynced()), std::vector<std::string>{"d"});
  EXPECT_EQ(sales_.findById("e")->synchronizedYn, true);
  EXPECT_EQ(sales_.findById("a")->synchronizedYn, std::nullopt);
  EXPECT_EQ(sales_.findById("b")->synchronizedYn, false);

  // Discounts are keyed by DC_SNO and lines by ITM_SNO, so the key column is picked per table; x
  // has a NULL flag, y 0 and z 1.
  for (const char* table : {"SL1_SLS_HIS_ITM", "SL1_SLS_HIS_DC"})
    raw(std::string("INSERT INTO ") + table + " (ID, COM_DT, SL_SNO, " +
        (std::string(table) == "SL1_SLS_HIS_DC" ? "DC_SNO" : "ITM_SNO") +
        ", SYNCD_YN, FRST_REG_DTTM) VALUES ('x', 'D', 1, 1, NULL, '1'), ('y', 'D', 1, 2, 0, '2'),"
        "('z', 'D', 1, 3, 1, '3')");
  // The stamps are the texts '1' and '2', so y comes before x in descending order.
  EXPECT_EQ(idsOf(items_.findAllNotSynced()), (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(idsOf(items_.findAllSynced()), std::vector<std::string>{"z"});
  EXPECT_EQ(idsOf(discounts_.findAllNotSynced()), (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(idsOf(discounts_.findAllSynced()), std::vector<std::string>{"z"});
}

TEST_F(SalesHistoryDaoTest, CancelLinksAndBusinessDays) {
  // Sales 1 and 2 get day 20240101 and the others a NULL day, so findAllDate below sees one dated
  // day and one NULL day.
  auto linked = [&](const char* id, std::int64_t serial, std::optional<std::string> link) {
    auto s = sale(id, serial < 3 ? std::optional<std::string>("20240101") : std::nullopt, serial);
    s.cancelLink = std::move(link);
    sales_.insertOne(s);
  };
  linked("r1", 1, "S");
  linked("r2", 2, "S");
  linked("empty", 3, "");
  linked("none", 4, std::nullopt);
  auto refunds = idsOf(sales_.findByCancelLinkId("S"));
  std::sort(refunds.begin(), refunds.end());
  EXPECT_EQ(refunds, (std::vector<std::string>{"r1", "r2"}));
  // The empty link matches only "empty"; "none" has a NULL link, which equality never matches.
  EXPECT_EQ(idsOf(sales_.findByCancelLinkId("")), std::vector<std::string>{"empty"});

  auto days = sales_.findAllDate();
  std::vector<std::string> texts;
  for (const auto& d : days) texts.push_back(d.commonDate.value_or("null"));
  std::sort(texts.begin(), texts.end());
  // The two NULL-day sales give a single "null" entry, so the view yields one row per distinct
  // day, NULL included.
  EXPECT_EQ(texts, (std::vector<std::string>{"20240101", "null"}));
}

TEST_F(SalesHistoryDaoTest, LinesAndDiscountsOfASale) {
  for (std::int64_t n : {1, 2}) {
    SalesHistoryItem line;
    line.id = "L" + std::to_string(n);
    line.commonDate = "D";
    line.saleSerialNumber = 7;
    line.itemSerialNumber = n;
    items_.insertOne(line);
    SalesHistoryDiscount discount;
    discount.id = "C" + std::to_string(n);
    discount.commonDate = "D";
    // Discount 1 goes to sale 7 and discount 2 to sale 8, while both lines go to sale 7.
    discount.saleSerialNumber = n == 1 ? 7 : 8;
    discount.discountSerialNumber = n;
    discounts_.insertOne(discount);
  }
  EXPECT_EQ(items_.findAllBySale("D", 7).size(), 2u);
  EXPECT_TRUE(items_.findAllBySale("D", 8).empty());
  EXPECT_EQ(idsOf(discounts_.findAllBySale("D", 7)), std::vector<std::string>{"C1"});
}

TEST_F(SalesHistoryDaoTest, DownloadReplacesOnlySynchronisedRows) {
  auto pending = sale("pending", "D", 1);
  pending.synchronizedYn = false;
  auto unflagged = sale("unflagged", "D", 2);
  auto uploaded = sale("uploaded", "D", 3);
  uploaded.synchronizedYn = true;
  // pending is flagged false, unflagged has no flag, uploaded is flagged true; only uploaded
  // counts as synchronised.
  sales_.insertAll(std::vector{pending, unflagged, uploaded});

  auto fromServer = sale("server", "D", 4);
  fromServer.synchronizedYn = true;
  // Another id on a stored day and serial replaces that row through the unique key.
  auto sameKey = sale("server-same-key", "D", 3);
  sameKey.synchronizedYn = true;

  // findAllSynced returns only uploaded, so pending and unflagged survive the download.
  sales_.deleteAll(sales_.findAllSynced());
  sales_.insertAll(std::vector{fromServer, sameKey});
  auto ids = idsOf(sales_.findAllByDate("D"));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"pending", "server", "server-same-key", "unflagged"}));

  // Empty batches are checked to run no statement at all.
  pelmo::testing::StatementCounter statements(db_->database());
  sales_.insertAll(std::vector<SalesHistory>{});
  sales_.deleteAll(std::vector<SalesHistory>{});
  items_.insertAll(std::vector<SalesHistoryItem>{});
  discounts_.deleteAll(std::vector<SalesHistoryDiscount>{});
  EXPECT_EQ(statements.count(), 0);
  // Deleting rows that are gone, or updating an unknown id, changes nothing and does not fail.
  sales_.deleteAll(std::vector{sale("gone", "X", 1)});
  sales_.updateOne(sale("gone", "X", 1));
  EXPECT_FALSE(sales_.findById("gone"));
}

TEST_F(SalesHistoryDaoTest, AWronglyTypedStoredValueFailsTheQueryNamingTheColumn) {
  // Each case stores a value of the wrong kind: text in SL_SNO and TOT_AMT, the real 1.5 in
  // SYNCD_YN and a blob in MMO.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SL_SNO", "'seven'"}, {"TOT_AMT", "'much'"}, {"SYNCD_YN", "1.5"}, {"MMO", "X'00'"}};
  for (const auto& [column, value] : cases) {
    // The table is emptied each round, so only row b carries the bad value while row a stays
    // valid.
    raw("DELETE FROM SL1_SLS_HIS");
    raw("INSERT INTO SL1_SLS_HIS (ID, COM_DT, SL_SNO) VALUES ('a', 'D', 1), ('b', 'D', 2)");
    raw("UPDATE SL1_SLS_HIS SET " + column + " = " + value + " WHERE ID = 'b'");
    try {
      // One bad row fails the whole list query; reaching the next line means no error was raised.
      sales_.findAllByDate("D");
      ADD_FAILURE() << column;
    } catch (const sqlite::SqliteError& e) {
      // The message must name the column in backquotes.
      EXPECT_NE(std::string(e.what()).find("`" + column + "`"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace pelmo::dao
