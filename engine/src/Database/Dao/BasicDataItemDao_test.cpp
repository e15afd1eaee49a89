/*
 * Tests the code-table entry DAO against a fixture of two headers and five entries. The entries
 * differ in header, code name, serial and sync flag. One entry points at a missing header. The
 * tests check that the header join gives the entry's own columns, that entries are ordered by
 * serial, and that the sync filter works. They also check that a duplicate code name raises an
 * error naming the exact SQL.
 */
#include "Database/Dao/BasicDataItemDao.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Database/Dao/BasicDataDao.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/testing/PosDatabaseFixture.h"

namespace pelmo::dao {
namespace {

using entity::BasicData;
using entity::BasicDataItem;

BasicData header(std::string id, std::string codeName) {
  BasicData h;
  h.basicDataId = std::move(id);
  h.basicDataCodeName = std::move(codeName);
  // The header's date and state differ from every entry's, so a lookup returning header columns
  // would fail the checks below.
  h.lastRevisionDatetime = "20200101000000000";
  h.stateCode = "07";
  return h;
}

BasicDataItem entry(std::string id, std::string headerId, std::string codeName,
                    std::optional<std::int64_t> serial, std::optional<bool> synced = true) {
  BasicDataItem e;
  e.basicDataItemId = std::move(id);
  e.basicDataId = std::move(headerId);
  e.basicDataItemCodeName = std::move(codeName);
  e.basicDataItemSerialNumber = serial;
  e.data2 = "10";
  e.hidingYn = true;
  e.synchronizedYn = synced;
  e.lastRevisionDatetime = "20230101000000000";
  e.stateCode = "00";
  return e;
}

std::vector<std::string> ids(const std::vector<BasicDataItem>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(*r.basicDataItemId);
  return out;
}

class BasicDataItems : public ::testing::Test {
 protected:
  BasicDataItems() {
    db().basicDataDao().insertAll(
        std::vector<BasicData>{header("H-TAX", "TAX"), header("H-PRN", "PRNTR_TP_CD")});
    // Sync flags true, false and NULL, a NULL serial, and ORPHAN's missing header H-NONE feed the
    // cases below.
    dao().insertAll(std::vector<BasicDataItem>{
        entry("CF101", "H-TAX", "CF101", 1), entry("P2", "H-PRN", "EPSON", 2, false),
        entry("P1", "H-PRN", "BIXOLON", 1, std::nullopt),
        entry("P0", "H-PRN", "NONE", std::nullopt), entry("ORPHAN", "H-NONE", "LOST", 1)});
  }
  PosDatabase& db() { return fixture_.db(); }
  BasicDataItemDao& dao() { return db().basicDataItemDao(); }
  testing::PosDatabaseFixture fixture_;
};

TEST_F(BasicDataItems, LookupsByCodeNameAndCodeTableGiveTheEntrysOwnColumns) {
  EXPECT_EQ(dao().findByBasicDataItemCodeName("CF101")->data2, "10");
  EXPECT_FALSE(dao().findByBasicDataItemCodeName("CF105"));
  auto entryOfTable = dao().findByBasicDataItemCodeNameAndBasicDataCodeName("TAX", "CF101");
  ASSERT_TRUE(entryOfTable);
  // "20230101000000000" and "00" are the entry's values; the header holds "20200101000000000" and
  // "07".
  EXPECT_EQ(entryOfTable->lastRevisionDatetime, "20230101000000000");
  EXPECT_EQ(entryOfTable->stateCode, "00");
  // CF101 belongs to the TAX header, so asking for it under PRNTR_TP_CD finds nothing.
  EXPECT_FALSE(dao().findByBasicDataItemCodeNameAndBasicDataCodeName("PRNTR_TP_CD", "CF101"));
  // The serials NULL, 1 and 2 sort ascending with NULL first, giving P0, P1, P2.
  EXPECT_EQ(ids(dao().findAllByBasicDataCodeName("PRNTR_TP_CD")),
            (std::vector<std::string>{"P0", "P1", "P2"}));
  // Only ORPHAN carries the code name LOST, and the join drops it because its header H-NONE does
  // not exist.
  EXPECT_TRUE(dao().findAllByBasicDataCodeName("LOST").empty());
  // P1's NULL flag keeps it out; only P2's false flag matches 0.
  EXPECT_EQ(ids(dao().findNotSynced()), std::vector<std::string>{"P2"});
}

TEST_F(BasicDataItems, DuplicateCodeNamesAreAnErrorNotAGuess) {
  // CF101-B makes the plain code-name lookup ambiguous.
  dao().insertOne(entry("CF101-B", "H-PRN", "CF101", 9));
  // A second TAX header with CF101-C makes the joined lookup ambiguous too.
  db().basicDataDao().insertOne(header("H-TAX-2", "TAX"));
  dao().insertOne(entry("CF101-C", "H-TAX-2", "CF101", 9));
  struct Case {
    std::function<void()> lookup;
    std::string sql;
  };
  const std::vector<Case> cases = {
      {[&] { dao().findByBasicDataItemCodeName("CF101"); },
       "SELECT * FROM BA1_BAS_DAT_ITM WHERE BAS_DAT_ITM_CD_NM = ?1"},
      {[&] { dao().findByBasicDataItemCodeNameAndBasicDataCodeName("TAX", "CF101"); },
       "SELECT ITEM.* FROM BA1_BAS_DAT_ITM AS ITEM JOIN BA1_BAS_DAT AS DATA ON ITEM.BAS_DAT_ID = "
       "DATA.BAS_DAT_ID WHERE DATA.BAS_DAT_CD_NM  =?1 AND ITEM.BAS_DAT_ITM_CD_NM = ?2"},
  };
  for (const Case& c : cases) {
    try {
      c.lookup();
      ADD_FAILURE() << "expected an error for " << c.sql;
    } catch (const sqlite::SqliteError& e) {
      // The message embeds the query text, so each expected string must match the DAO's SQL
      // character for character, double spaces included.
      EXPECT_EQ(std::string(e.what()), "Query returned more than one row for '" + c.sql + "'");
    }
  }
  // The id lookup is unaffected because ids stay unique.
  EXPECT_EQ(dao().findById("CF101")->basicDataItemCodeName, "CF101");
}

}  // namespace
}  // namespace pelmo::dao
