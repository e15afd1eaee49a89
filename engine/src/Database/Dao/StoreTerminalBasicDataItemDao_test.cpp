/*
 * Tests the entry lookups against a fixture of two group headers and six entries. One entry points
 * at a header that does not exist. The headers carry values unlike the entries', so any header
 * column leaking into an entry shows. The tests cover a full read, change and write-back by key
 * under a fixed clock and employee, the group list order, the duplicate-row error text and the
 * not-uploaded filter.
 */
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/Dao/StoreTerminalBasicDataDao.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/testing/PosDatabaseFixture.h"
#include "Util/Clock.h"
#include "Util/ProcessValues.h"

namespace pelmo::dao {
namespace {

using entity::StoreTerminalBasicData;
using entity::StoreTerminalBasicDataItem;

// Every header column differs from entry(): its hiding flag is true, its state is "07", and its
// term and registrant are its own.
StoreTerminalBasicData header(std::string id, std::string codeName) {
  StoreTerminalBasicData h;
  h.storeTerminalBasicDataId = std::move(id);
  h.storeTerminalId = "TRM1";
  h.i18nTermId = "HDR-TERM";
  h.storeTerminalBasicDataCodeName = std::move(codeName);
  h.hidingYn = true;
  h.firstRegistrantId = "hdr-admin";
  h.firstRegistrationDatetime = "20200101000000000";
  h.lastReviserId = "hdr-admin";
  h.lastRevisionDatetime = "20200102000000000";
  h.stateCode = "07";
  return h;
}

// The serial defaults to 1 and synced to true; nullopt stores a NULL serial.
StoreTerminalBasicDataItem entry(std::string id, std::string headerId, std::string codeName,
                                 std::optional<std::int64_t> serial = 1) {
  StoreTerminalBasicDataItem e;
  e.storeTerminalBasicDataItemId = std::move(id);
  e.storeTerminalBasicDataId = std::move(headerId);
  e.i18nTermId = "OWN-TERM";
  e.storeTerminalBasicDataItemSerialNumber = serial;
  e.storeTerminalBasicDataItemCodeName = std::move(codeName);
  e.storeTerminalBasicDataItemName = "entry";
  e.data1 = "0";
  e.data2 = "keep";
  e.hidingYn = false;
  e.synchronizedYn = true;
  e.firstRegistrantId = "server";
  e.firstRegistrationDatetime = "20230101000000000";
  e.lastReviserId = "server";
  e.lastRevisionDatetime = "20230102000000000";
  e.stateCode = "00";
  return e;
}

std::vector<std::string> ids(const std::vector<StoreTerminalBasicDataItem>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(*r.storeTerminalBasicDataItemId);
  return out;
}

// Each test gets a fresh database with headers APP and PAY. ORPHAN's header H-NONE is never
// inserted.
class TerminalSettings : public ::testing::Test {
 protected:
  TerminalSettings() {
    db().storeTerminalBasicDataDao().insertAll(
        std::vector<StoreTerminalBasicData>{header("H-APP", "APP"), header("H-PAY", "PAY")});
    dao().insertAll(std::vector<StoreTerminalBasicDataItem>{
        entry("E-TPL", "H-APP", "MENU_TEMPLATE"), entry("E-IMG", "H-APP", "SHOW_ITEM_IMAGE"),
        entry("P-CARD", "H-PAY", "CARD", 2), entry("P-CASH", "H-PAY", "CASH", 1),
        entry("P-NULL", "H-PAY", "QR", std::nullopt), entry("ORPHAN", "H-NONE", "CARD")});
  }
  PosDatabase& db() { return fixture_.db(); }
  StoreTerminalBasicDataItemDao& dao() { return db().storeTerminalBasicDataItemDao(); }

  testing::PosDatabaseFixture fixture_;
};

TEST_F(TerminalSettings, ReadChangeAndWriteBackLeavesEveryOtherColumnOfTheEntry) {
  // A copy of the entry as stored, to compare against after the write-back.
  const StoreTerminalBasicDataItem stored = *dao().findById("E-TPL");
  auto setting = dao().findByStoreTerminalBasicDataCodeNameAndStoreTerminalBasicDataItemCodeName(
      "APP", "MENU_TEMPLATE");
  ASSERT_TRUE(setting);
  // The entry's own term id, hiding flag, registration and state, not its header's.
  EXPECT_EQ(setting->i18nTermId, "OWN-TERM");
  EXPECT_EQ(setting->hidingYn, false);
  EXPECT_EQ(setting->firstRegistrantId, "server");
  EXPECT_EQ(setting->firstRegistrationDatetime, "20230101000000000");
  EXPECT_EQ(setting->stateCode, "00");

  // The settings change: new value, audit stamp, write back by key.
  TestClock clock(
      LocalDateTime(std::chrono::sys_days(std::chrono::year{2024} / 5 / 6).time_since_epoch()));
  // install returns the clock it replaced, which is put back after the write.
  const Clock* previousClock = Clock::install(&clock);
  auto previousEmployee = currentEmployeeId;
  // updateTime reads the employee id from here as the reviser; the old value is restored after the
  // write.
  currentEmployeeId = "kiosk-emp";
  setting->data1 = "T-42";
  // As the expected row below shows, this sets synchronizedYn to false, the reviser to the current
  // employee, and the revision time to the clock's day as a 17-digit stamp.
  setting->updateTime();
  dao().updateOne(*setting);
  currentEmployeeId = previousEmployee;
  Clock::install(previousClock);

  auto after = *dao().findById("E-TPL");
  StoreTerminalBasicDataItem expected = stored;
  expected.data1 = "T-42";
  expected.synchronizedYn = false;
  expected.lastReviserId = "kiosk-emp";
  expected.lastRevisionDatetime = "20240506000000000";
  std::vector<std::string> got, want;
  // Every field is compared as text, with "null" for an empty one, so any column beyond the four
  // expected changes fails the test.
  StoreTerminalBasicDataItem::forEachField(
      after, [&](const auto& f) { got.push_back(f ? ::testing::PrintToString(*f) : "null"); });
  StoreTerminalBasicDataItem::forEachField(
      expected, [&](const auto& f) { want.push_back(f ? ::testing::PrintToString(*f) : "null"); });
  EXPECT_EQ(got, want);
}

TEST_F(TerminalSettings, GroupListBySerialNullFirstAndOnlyWithAHeader) {
  // PAY's entries come in serial order: P-NULL's NULL serial sorts first, then CASH (1), then CARD
  // (2).
  EXPECT_EQ(ids(dao().findAllByStoreTerminalBasicDataCodeName("PAY")),
            (std::vector<std::string>{"P-NULL", "P-CASH", "P-CARD"}));
  // The list also carries the entry's own term id, not the header's.
  EXPECT_EQ(dao().findAllByStoreTerminalBasicDataCodeName("PAY")[0].i18nTermId, "OWN-TERM");
  EXPECT_TRUE(dao().findAllByStoreTerminalBasicDataCodeName("NONE").empty());
  // The entry without a header is found by id only.
  EXPECT_TRUE(dao().findById("ORPHAN"));
  EXPECT_FALSE(dao().findByStoreTerminalBasicDataCodeNameAndStoreTerminalBasicDataItemCodeName(
      "NONE", "CARD"));
  EXPECT_FALSE(dao().findByStoreTerminalBasicDataCodeNameAndStoreTerminalBasicDataItemCodeName(
      "APP", "NO_SUCH"));
}

TEST_F(TerminalSettings, DuplicateMasterDataIsAnErrorWithTheAccessConventionsText) {
  // A second header named PAY makes the pair ("PAY","CARD") match both P-CARD and P-CARD-2.
  db().storeTerminalBasicDataDao().insertOne(header("H-PAY-2", "PAY"));
  dao().insertOne(entry("P-CARD-2", "H-PAY-2", "CARD"));
  // The message must equal the query text byte for byte, including the double space before "=?1".
  const std::string sql =
      "SELECT ITEM.* FROM BA1_STR_TRM_BAS_DAT_ITM AS ITEM JOIN BA1_STR_TRM_BAS_DAT AS DATA ON "
      "ITEM.STR_TRM_BAS_DAT_ID = DATA.STR_TRM_BAS_DAT_ID WHERE DATA.STR_TRM_BAS_DAT_CD_NM  =?1 "
      "AND ITEM.STR_TRM_BAS_DAT_ITM_CD_NM = ?2";
  try {
    dao().findByStoreTerminalBasicDataCodeNameAndStoreTerminalBasicDataItemCodeName("PAY", "CARD");
    FAIL() << "two entries must not pass for one";
  } catch (const sqlite::SqliteError& e) {
    EXPECT_EQ(std::string(e.what()), "Query returned more than one row for '" + sql + "'");
  }
  // The connection stays usable.
  EXPECT_EQ(ids(dao().findAllByStoreTerminalBasicDataCodeName("PAY")).size(), 4u);
}

TEST_F(TerminalSettings, NotSyncedListsOnlyZeroAndNewestRow) {
  auto local = entry("LOCAL", "H-APP", "LOCAL");
  local.synchronizedYn = false;
  local.lastRevisionDatetime = "20990101000000000";
  auto unknown = entry("UNKNOWN", "H-APP", "UNKNOWN");
  // A NULL SYNCD_YN, which "= 0" does not match.
  unknown.synchronizedYn.reset();
  dao().insertAll(std::vector<StoreTerminalBasicDataItem>{local, unknown});
  EXPECT_EQ(ids(dao().findNotSynced()), std::vector<std::string>{"LOCAL"});
  // LOCAL's revision stamp is later than every fixture row's.
  EXPECT_EQ(dao().findOrderByLastRevisionDatetime()->storeTerminalBasicDataItemId, "LOCAL");
  // Both headers share state "07" and one revision time, so whichever comes first passes.
  EXPECT_EQ(db().storeTerminalBasicDataDao().findOrderByLastRevisionDatetime()->stateCode, "07");
}

}  // namespace
}  // namespace pelmo::dao
