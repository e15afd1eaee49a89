// Row mapping of the order, table, cashier and report tables: every record round-trips whole
// and empty, flags read as the tables define them, ids holding quotes and SQL are data, and a
// wrongly typed stored value fails the whole query naming its column.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Database/Entity/CashdrawCashInOutHistory.h"
#include "Database/Entity/CashierBankHistory.h"
#include "Database/Entity/CashierBankHistoryBill.h"
#include "Database/Entity/CommonId.h"
#include "Database/Entity/DailyReportHistory.h"
#include "Database/Entity/DailyReportHistoryPayments.h"
#include "Database/Entity/OrderHistory.h"
#include "Database/Entity/OrderHistoryCancelItem.h"
#include "Database/Entity/OrderHistoryDeletion.h"
#include "Database/Entity/OrderHistoryDiscount.h"
#include "Database/Entity/OrderHistoryItem.h"
#include "Database/Entity/OrderHistoryKitchenMemo.h"
#include "Database/Entity/Table.h"
#include "Database/Entity/TableDetail.h"
#include "Database/Entity/TableGroup.h"
#include "Database/Entity/TableLink.h"
#include "Database/Entity/TableProcess.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/Connection.h"
#include "Database/testing/RecordProbe.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Util/Clock.h"

namespace pelmo::dao {
namespace {

using namespace std::chrono_literals;
using schema::ColumnKind;

template <class R>
class TableRoundTrip : public ::testing::Test {
 protected:
  TableRoundTrip()
      : clock_(LocalDateTime(
                   std::chrono::sys_days(std::chrono::year(2024) / 5 / 1).time_since_epoch()),
               9h),  // a zone east of UTC shows any date-time read without the zone
        scoped_(clock_),
        db_(PosDatabaseFactory::databaseBuilder("pandro-R.db").build()),
        probe_(db_->sharedDatabase()) {}

  // A record holding none wherever it may; the marker keeps its required id.
  static R emptyRecord() {
    R record;
    if constexpr (std::is_same_v<R, entity::OrderHistoryDeletion>) record.id = "D_1";
    return record;
  }

  TestClock clock_;
  ScopedClock scoped_;
  testing::TempDatabaseFolder folder_;
  std::shared_ptr<PosDatabase> db_;
  testing::RecordProbe<R> probe_;
};

using Records =
    ::testing::Types<entity::CashierBankHistory, entity::CashierBankHistoryBill,
                     entity::CashdrawCashInOutHistory, entity::DailyReportHistory,
                     entity::DailyReportHistoryPayments, entity::OrderHistory,
                     entity::OrderHistoryItem, entity::OrderHistoryCancelItem, entity::CommonId,
                     entity::OrderHistoryDiscount, entity::OrderHistoryKitchenMemo,
                     entity::OrderHistoryDeletion, entity::Table, entity::TableGroup,
                     entity::TableDetail, entity::TableLink, entity::TableProcess>;
TYPED_TEST_SUITE(TableRoundTrip, Records);

TYPED_TEST(TableRoundTrip, AFullRecordComesBackUnchanged) {
  const TypeParam full = testing::filledRecord<TypeParam>();
  this->probe_.insertOne(full);
  auto rows = this->probe_.all();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(testing::describe(rows[0]), testing::describe(full));
  // Written back unchanged, the row stays as it was.
  this->probe_.updateOne(rows[0]);
  EXPECT_EQ(testing::describe(this->probe_.all()[0]), testing::describe(full));
}

TYPED_TEST(TableRoundTrip, AnEmptyRecordComesBackEmpty) {
  const TypeParam empty = this->emptyRecord();
  this->probe_.insertOne(empty);
  auto expected = testing::describe(empty);
  // A date-time is never none: none is stored as 0 and reads back as the epoch, local time.
  for (std::size_t i = 0; i < TypeParam::kColumns.size(); ++i)
    if (TypeParam::kColumns[i].kind == ColumnKind::DateTime)
      expected[i] = "d:" + std::to_string(std::chrono::milliseconds(9h).count());
  auto rows = this->probe_.all();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(testing::describe(rows[0]), expected);
}

TYPED_TEST(TableRoundTrip, AStoredTwoInAFlagReadsAsSet) {
  this->probe_.insertOne(testing::filledRecord<TypeParam>());
  for (std::size_t i = 0; i < TypeParam::kColumns.size(); ++i) {
    const auto& column = TypeParam::kColumns[i];
    if (column.kind != ColumnKind::Flag && column.kind != ColumnKind::FlagNotNull) continue;
    this->db_->database().exec("UPDATE " + std::string(TypeParam::kTableName) + " SET " +
                               std::string(column.name) + " = 2");
    EXPECT_EQ(testing::describe(this->probe_.all()[0])[i], "b:1") << column.name;
  }
}

TYPED_TEST(TableRoundTrip, AWronglyTypedValueFailsTheWholeListNamingItsColumn) {
  TypeParam first = testing::filledRecord<TypeParam>();
  TypeParam second = first;
  // Distinct keys and unique-index values: change every text and integer of the second row.
  TypeParam::forEachField(second, [](auto& field) {
    using F = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<F, std::string>)
      field += "-2";
    else if constexpr (std::is_same_v<F, std::optional<std::string>>)
      field = *field + "-2";
    else if constexpr (std::is_same_v<F, std::optional<std::int64_t>>)
      field = *field + 7;
  });
  this->probe_.insertAll(std::vector{first, second});
  ASSERT_EQ(this->probe_.count(), 2);

  // The first column that is not a text: its stored value becomes a text in the second row.
  for (const auto& column : TypeParam::kColumns) {
    if (column.kind == ColumnKind::Text || column.kind == ColumnKind::TextNotNull) continue;
    this->db_->database().exec("UPDATE " + std::string(TypeParam::kTableName) + " SET " +
                               std::string(column.name) + " = 'x' WHERE rowid = 2");
    try {
      this->probe_.all();
      FAIL() << "no error for " << column.name;
    } catch (const sqlite::SqliteError& e) {
      EXPECT_NE(std::string(e.what()).find("`" + std::string(column.name) + "`"), std::string::npos)
          << e.what();
    }
    break;
  }
}

}  // namespace
}  // namespace pelmo::dao
