/*
 * Checks the details and tip access objects on one database built anew for each test in a
 * temporary folder. It covers round trips of filled records and key lookups, upload lists over
 * rows written with raw SQL, the download's delete-then-insert, and the scrub of card data out of
 * a terminal's answer. Both tables get the same four raw rows, so the sync rules of the two
 * objects can be compared side by side.
 */
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/Dao/SalesAccountHistoryTipDao.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/testing/RecordFill.h"
#include "Database/testing/StatementCounter.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo::dao {
namespace {

using entity::SalesAccountHistoryDetails;
using entity::SalesAccountHistoryTip;
using Ids = std::vector<std::string>;

// Serves details and tips alike, since both carry an optional text id; a missing id shows as
// "null".
template <class R>
Ids idsOf(const std::vector<R>& rows) {
  Ids ids;
  for (const auto& r : rows) ids.push_back(r.id.value_or("null"));
  return ids;
}

class PaymentDetailDaosTest : public ::testing::Test {
 protected:
  PaymentDetailDaosTest()
      : db_(PosDatabaseFactory::databaseBuilder("pandro-T.db").build()),
        details_(db_->salesAccountHistoryDetailsDao()),
        tips_(db_->salesAccountHistoryTipDao()) {}

  // Declared before db_, so it is built first and destroyed after the database.
  pelmo::testing::TempDatabaseFolder folder_;
  std::shared_ptr<PosDatabase> db_;
  SalesAccountHistoryDetailsDao& details_;
  SalesAccountHistoryTipDao& tips_;
};

TEST_F(PaymentDetailDaosTest, RoundTripsAndLookups) {
  auto details = pelmo::testing::filledRecord<SalesAccountHistoryDetails>(5);
  details_.insertOne(details);
  EXPECT_EQ(pelmo::testing::fieldsOf(*details_.findById(*details.id)),
            pelmo::testing::fieldsOf(details));
  EXPECT_EQ(details_
                .findBySale(*details.commonDate, *details.saleSerialNumber,
                            *details.salesAccountSerialNumber)
                ->id,
            details.id);
  EXPECT_FALSE(details_.findById("D_0001_00001"));  // a payment line without details
  EXPECT_FALSE(details_.findBySale("D", 1, 1));

  auto tip = pelmo::testing::filledRecord<SalesAccountHistoryTip>(6);
  tips_.insertAll(std::vector{tip});
  EXPECT_EQ(pelmo::testing::fieldsOf(*tips_.findByKey(*tip.commonDate, *tip.saleSerialNumber,
                                                      *tip.salesAccountSerialNumber)),
            pelmo::testing::fieldsOf(tip));
  // No tip is stored under day "D", sale 1, serial 1, so this key lookup is empty.
  EXPECT_FALSE(tips_.findByKey("D", 1, 1));

  // Updates of unknown ids change nothing.
  details.id = "unknown";
  details_.updateOne(details);
  tip.id = "unknown";
  tips_.updateOne(tip);
  EXPECT_FALSE(details_.findById("unknown"));
}

TEST_F(PaymentDetailDaosTest, UploadListsIncludeDeletedRowsAndDownloadKeepsPendingOnes) {
  // The same four rows go into both tables, with flags NULL, 0, 1 and 2 and with "b" given up.
  for (const char* table : {"SL1_SLS_ACC_HIS_DTL", "SL1_SLS_ACC_HIS_TIP"})
    db_->database().exec(std::string("INSERT INTO ") + table +
                         " (ID, COM_DT, SL_SNO, SLS_ACC_SNO, SYNCD_YN, FRST_REG_DTTM, STAT_CD) "
                         "VALUES ('a', 'D', 1, 1, NULL, '1', '00'), ('b', 'D', 1, 2, 0, '2', "
                         "'99'), ('c', 'D', 1, 3, 1, '3', '00'), ('d', 'D', 1, 4, 2, '4', '00')");
  // Flag NULL or 0 counts as not synced, newest registration first, the given-up "b" included; "d"
  // with flag 2 shows in neither list.
  EXPECT_EQ(idsOf(details_.findAllNotSynced()), (Ids{"b", "a"}));
  EXPECT_EQ(idsOf(details_.findAllSynced()), Ids{"c"});
  EXPECT_EQ(idsOf(tips_.findAllNotSynced()), (Ids{"b", "a"}));
  EXPECT_EQ(idsOf(tips_.findAllSynced()), Ids{"c"});
  EXPECT_EQ(details_.findById("d")->synchronizedYn, true);

  SalesAccountHistoryDetails serverDetails;
  serverDetails.id = "s";
  serverDetails.commonDate = "D";
  serverDetails.saleSerialNumber = 1;
  serverDetails.salesAccountSerialNumber = 2;  // the key of "b": replaced through the unique key
  serverDetails.synchronizedYn = true;
  // After synced "c" is dropped, the server row takes the key of "b" and replaces it, while "a"
  // and "d" stay.
  details_.deleteAll(details_.findAllSynced());
  details_.insertAll(std::vector{serverDetails});
  EXPECT_FALSE(details_.findById("c"));
  EXPECT_FALSE(details_.findById("b"));
  EXPECT_TRUE(details_.findById("a"));
  EXPECT_TRUE(details_.findById("d"));

  SalesAccountHistoryTip serverTip;
  serverTip.id = "s";
  // Day "E" gives the tip a key that no stored row has, so nothing is replaced and the pending
  // rows stay.
  serverTip.commonDate = "E";
  serverTip.saleSerialNumber = 1;
  serverTip.salesAccountSerialNumber = 1;
  serverTip.synchronizedYn = true;
  tips_.deleteAll(tips_.findAllSynced());
  tips_.insertAll(std::vector{serverTip});
  EXPECT_EQ(idsOf(tips_.findAllSynced()), Ids{"s"});
  EXPECT_EQ(idsOf(tips_.findAllNotSynced()), (Ids{"b", "a"}));

  pelmo::testing::StatementCounter statements(db_->database());
  details_.insertAll(std::vector<SalesAccountHistoryDetails>{});
  details_.deleteAll(std::vector<SalesAccountHistoryDetails>{});
  tips_.insertAll(std::vector<SalesAccountHistoryTip>{});
  tips_.deleteAll(std::vector<SalesAccountHistoryTip>{});
  // Empty batches issue no statement on either table.
  EXPECT_EQ(statements.count(), 0);
}

TEST_F(PaymentDetailDaosTest, TerminalAnswersInDetailsLoseTheirCardData) {
  SalesAccountHistoryDetails details;
  details.id = "D_0001_00001";
  details.commonDate = "D";
  details.saleSerialNumber = 1;
  details.salesAccountSerialNumber = 1;
  details.data1 = "batchId=12;rrn=345;";
  details.data2 = "{\"cardNo\":\"4111111111111111\",\"signData\":\"QUJD\",\"appNo\":\"77\"}";
  details_.insertOne(details);
  auto stored = *details_.findById("D_0001_00001");
  EXPECT_EQ(stored.data1, "batchId=12;rrn=345;");
  // The card number keeps its first six and last four digits, and the signData field is dropped;
  // data1, which holds no card data, is stored as written.
  EXPECT_EQ(stored.data2, "{\"cardNo\":\"411111******1111\",\"appNo\":\"77\"}");
}

}  // namespace
}  // namespace pelmo::dao
