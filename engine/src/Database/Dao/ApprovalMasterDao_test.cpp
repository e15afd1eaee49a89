/*
 * Exercises the approval-log and terminal-log DAOs on a temporary database. The tests cover round
 * trips, the upload pattern (insert unsynced, then confirm by id), NULL sync flags, the download's
 * delete-then-insert replacement, and the card-data scrubbing on write.
 */
#include "Database/Dao/ApprovalMasterDao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Database/Dao/ApprovalSrLogDao.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/testing/RecordFill.h"
#include "Database/testing/StatementCounter.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo::dao {
namespace {

using entity::ApprovalMaster;
using entity::ApprovalSrLog;
using Ids = std::vector<std::string>;

template <class R>
Ids sortedIds(const std::vector<R>& rows) {
  Ids ids;
  // A row without an id sorts as "null" instead of being skipped, so a missing id still shows up
  // in the comparison.
  for (const auto& r : rows) ids.push_back(r.id.value_or("null"));
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Builds a row with only the id and the sync flag set; every other column is left empty.
ApprovalMaster master(std::string id, std::optional<bool> synced) {
  ApprovalMaster m;
  m.id = std::move(id);
  m.synchronizedYn = synced;
  return m;
}

class ApprovalDaosTest : public ::testing::Test {
 protected:
  ApprovalDaosTest()
      : db_(PosDatabaseFactory::databaseBuilder("pandro-A.db").build()),
        masters_(db_->approvalMasterDao()),
        logs_(db_->approvalSrLogDao()) {}

  // Declared before db_, so the temporary folder exists before the database is built in it and is
  // removed only after db_ is destroyed.
  pelmo::testing::TempDatabaseFolder folder_;
  std::shared_ptr<PosDatabase> db_;
  // These references point into db_, so they must stay declared after db_, which is initialised
  // first.
  ApprovalMasterDao& masters_;
  ApprovalSrLogDao& logs_;
};

TEST_F(ApprovalDaosTest, RoundTripsAndTheStorePattern) {
  auto m = pelmo::testing::filledRecord<ApprovalMaster>(7);
  masters_.insertOne(m);
  // Comparing every field shows that no column is lost or changed on the way through the table.
  EXPECT_EQ(pelmo::testing::fieldsOf(*masters_.findById(*m.id)), pelmo::testing::fieldsOf(m));
  auto l = pelmo::testing::filledRecord<ApprovalSrLog>(8);
  l.synchronizedYn = true;
  logs_.insertOne(l);
  EXPECT_EQ(pelmo::testing::fieldsOf(*logs_.findById(*l.id)), pelmo::testing::fieldsOf(l));

  // Pattern 1: a stamped new row with a fresh UUID, stored as not uploaded.
  ApprovalSrLog sent;
  sent.createId();
  sent.updateTime();
  sent.synchronizedYn = false;
  logs_.insertOne(sent);
  // Only `sent` is listed: `l` was stored with its flag set to true.
  EXPECT_EQ(sortedIds(logs_.findNotSynced()), Ids{*sent.id});

  // Pattern 3: confirm by id; an unknown id changes nothing.
  auto confirm = [&](const std::string& id) {
    if (auto row = logs_.findById(id)) {
      row->synchronizedYn = true;
      logs_.updateOne(*row);
    }
  };
  // findById returns nothing for this id, so updateOne is never called.
  confirm("nobody");
  confirm(*sent.id);
  EXPECT_TRUE(logs_.findNotSynced().empty());
  EXPECT_EQ(logs_.findById(*sent.id)->synchronizedYn, true);

  // Inserting an existing id replaces the row.
  auto replacement = m;
  replacement.amount = "999";
  // A second insert with the same id overwrites the row instead of failing, so amount reads "999"
  // afterwards.
  masters_.insertOne(replacement);
  EXPECT_EQ(masters_.findById(*m.id)->amount, "999");
}

TEST_F(ApprovalDaosTest, NullFlagsBelongToNeitherListAndTheDownloadKeepsPendingRows) {
  masters_.insertAll(std::vector{master("pending", false), master("uploaded", true),
                                 master("unflagged", std::nullopt)});
  // Raw SQL stores a NULL flag in the log table directly, without going through the DAO.
  db_->database().exec(
      "INSERT INTO PA1_APPR_SRLOG (PA1_APPR_SRLOG_ID, SYNCD_YN) VALUES ('n', NULL), ('z', 0)");
  // A NULL flag matches neither SYNCD_YN = 0 nor = 1, so "unflagged" appears in neither list.
  EXPECT_EQ(sortedIds(masters_.findNotSynced()), Ids{"pending"});
  EXPECT_EQ(sortedIds(masters_.findAllSynced()), Ids{"uploaded"});
  EXPECT_EQ(sortedIds(logs_.findNotSynced()), Ids{"z"});

  // Download order: first drop the uploaded rows, then insert the server's; pending and unflagged
  // rows survive.
  masters_.deleteAll(masters_.findAllSynced());
  masters_.insertAll(std::vector<ApprovalMaster>{});  // an empty download inserts nothing
  EXPECT_FALSE(masters_.findById("uploaded"));
  EXPECT_TRUE(masters_.findById("pending"));
  EXPECT_TRUE(masters_.findById("unflagged"));

  masters_.insertAll(std::vector{master("server", true)});
  EXPECT_EQ(sortedIds(masters_.findAllSynced()), Ids{"server"});

  // Counts statements run on the connection from here on; the empty insert and delete must run
  // none.
  pelmo::testing::StatementCounter statements(db_->database());
  masters_.insertAll(std::vector<ApprovalMaster>{});
  masters_.deleteAll(std::vector<ApprovalMaster>{});
  EXPECT_EQ(statements.count(), 0);
}

TEST_F(ApprovalDaosTest, StoredTerminalAnswersKeepNoCardNumberSignatureOrTrackData) {
  ApprovalMaster end = master("end", false);
  // The masking keeps the first six and last four digits: "9410123456781234" is stored as
  // "941012******1234".
  end.deviceCode = "9410123456781234";
  end.resVan =
      R"({"vanCode":"KRB209","cardNo":"9410123456781234","appNo":"123","cardData":{"track2":"9410123456781234=2512"},"appDate":"20240501120000"})";
  masters_.insertOne(end);
  auto stored = *masters_.findById("end");
  EXPECT_EQ(stored.deviceCode, "941012******1234");
  // cardNo is masked, the cardData object with its track data is removed entirely, and the other
  // keys keep their order and values.
  EXPECT_EQ(
      stored.resVan,
      R"({"vanCode":"KRB209","cardNo":"941012******1234","appNo":"123","appDate":"20240501120000"})");

  ApprovalSrLog reply;
  reply.id = "r";
  reply.logData =
      "[Vestran][Approve]TELE_RESPONSE_CODE (0073) = 00\n"
      "TELE_CARD_NUMBER (0091) = 9410123456781234\n"
      "UNKNOWN (0055) = 0004ABCD\n"
      "TELE_APPROVAL_ID (0065) = 30001234";
  logs_.insertOne(reply);
  // The TELE_CARD_NUMBER line is masked and the UNKNOWN (0055) line is dropped; the other lines
  // stay as they were.
  EXPECT_EQ(logs_.findById("r")->logData,
            "[Vestran][Approve]TELE_RESPONSE_CODE (0073) = 00\n"
            "TELE_CARD_NUMBER (0091) = 941012******1234\n"
            "TELE_APPROVAL_ID (0065) = 30001234");
}

}  // namespace
}  // namespace pelmo::dao
