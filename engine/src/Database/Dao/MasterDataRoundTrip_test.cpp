// Every catalogue and master-data table keeps what its access object writes: a record with
// every field set, and one with only its key, read back field for field; the list writes
// replace whole rows, keep the later of two records with one key, and do nothing for an
// empty list.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Database/Dao/AccountSubjectDao.h"
#include "Database/Dao/AdminUserDao.h"
#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/EmployeeAuthorityDao.h"
#include "Database/Dao/EmployeeDao.h"
#include "Database/Dao/EmployeeGroupDao.h"
#include "Database/Dao/I18NTermDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "Database/Dao/ItemOptionDao.h"
#include "Database/Dao/KitchenMemoDao.h"
#include "Database/Dao/KitchenMemoGroupDao.h"
#include "Database/Dao/MenuGroupDao.h"
#include "Database/Dao/MenuGroupUseDao.h"
#include "Database/Dao/MenuItemDao.h"
#include "Database/Dao/MenuTemplateDao.h"
#include "Database/Dao/OptionEntityDao.h"
#include "Database/Dao/OptionGroupDao.h"
#include "Database/Dao/SelfMenuGroupDao.h"
#include "Database/Dao/SelfMenuItemDao.h"
#include "Database/Dao/SetEntityDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/StorePlaceDao.h"
#include "Database/Dao/StoreTerminalBasicDataDao.h"
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/Dao/TemplateItemDao.h"
#include "Database/testing/PosDatabaseFixture.h"

namespace pelmo::dao {
namespace {

// Reads a table back whole, whatever queries its access object has.
template <class Dao>
class Probe : public Dao {
 public:
  using Dao::Dao;
  // Orders the rows by key so tests can index them. For example, the keys "A" < "B" < "C" put the
  // record keyed "A" first.
  std::vector<typename Dao::Record> all() {
    return this->queryList("SELECT * FROM " + std::string(Dao::Record::kTableName) + " ORDER BY " +
                           std::string(Dao::Record::kPrimaryKey));
  }
};

// Every field set to a value of its kind that differs from field to field; `seed` shifts
// the values so two records of one key differ everywhere.
template <class R>
R filled(const std::string& key, int seed) {
  R record;
  // Seed 0 numbers the fields 1, 2, 3 and seed 100 numbers them 101, 102, 103. So the text,
  // integer and real fields of the two records differ field by field.
  int i = seed;
  R::forEachField(record, [&](auto& field) {
    using T = std::decay_t<decltype(field)>;
    ++i;
    // The non-ASCII suffix makes the round trip carry multi-byte UTF-8 text.
    if constexpr (std::is_same_v<T, std::optional<std::string>>)
      field = "v" + std::to_string(i) + " 한글";
    else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>)
      field = i;
    else if constexpr (std::is_same_v<T, std::optional<double>>)
      field = i + 0.25;
    else if constexpr (std::is_same_v<T, std::optional<bool>>)
      field = i % 2 == 0;
  });
  // The key field is the column named as primary key.
  std::size_t index = 0;
  // A second pass writes the key into the field whose kColumns name equals kPrimaryKey. This
  // relies on forEachField visiting the fields in kColumns order, and only a text field can take
  // the key.
  R::forEachField(record, [&](auto& field) {
    using T = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<T, std::optional<std::string>>)
      if (R::kColumns[index].name == R::kPrimaryKey) field = key;
    ++index;
  });
  return record;
}

template <class R>
R keyOnly(const std::string& key) {
  R record;
  std::size_t index = 0;
  // Sets only the key and leaves every other field as a default-constructed record has it.
  R::forEachField(record, [&](auto& field) {
    using T = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<T, std::optional<std::string>>)
      if (R::kColumns[index].name == R::kPrimaryKey) field = key;
    ++index;
  });
  return record;
}

// The record's fields as texts, for comparing whole records with a readable failure.
template <class R>
std::vector<std::string> fields(const R& record) {
  std::vector<std::string> out;
  std::size_t index = 0;
  R::forEachField(record, [&](const auto& field) {
    std::string text(R::kColumns[index++].name);
    text += '=';
    // A null field prints as null and a text is quoted, so a NULL and the text "null" still
    // compare unequal.
    if (!field)
      text += "null";
    else if constexpr (std::is_same_v<std::decay_t<decltype(*field)>, std::string>)
      text += '"' + *field + '"';
    else
      text += std::to_string(*field);
    out.push_back(text);
  });
  return out;
}

template <class Dao>
class MasterDataRoundTrip : public ::testing::Test {
 protected:
  using Record = typename Dao::Record;
  testing::PosDatabaseFixture fixture_;
  // Built on the fixture's shared connection, with no change listener passed.
  Probe<Dao> dao_{fixture_.db().sharedDatabase(), nullptr};
};

using MasterDataDaos =
    ::testing::Types<ItemDao, ItemGroupDao, ItemOptionDao, OptionGroupDao, OptionEntityDao,
                     SetEntityDao, MenuTemplateDao, MenuGroupDao, MenuGroupUseDao, MenuItemDao,
                     SelfMenuGroupDao, SelfMenuItemDao, KitchenMemoDao, KitchenMemoGroupDao,
                     StoreDao, StorePlaceDao, StoreTerminalDao, BasicDataDao, BasicDataItemDao,
                     StoreTerminalBasicDataDao, StoreTerminalBasicDataItemDao, I18NTermDao,
                     EmployeeDao, EmployeeAuthorityDao, EmployeeGroupDao, AdminUserDao,
                     TemplateItemDao, AccountSubjectDao>;
// Each typed test below runs once for every access object in this list.
TYPED_TEST_SUITE(MasterDataRoundTrip, MasterDataDaos);

TYPED_TEST(MasterDataRoundTrip, EveryFieldAndEveryNullComesBack) {
  using R = typename TestFixture::Record;
  const R full = filled<R>("A", 0);
  const R empty = keyOnly<R>("B");
  this->dao_.insertOne(full);
  this->dao_.insertOne(empty);
  auto rows = this->dao_.all();
  // The rows come back ordered by key, so rows[0] is "A" and rows[1] is "B".
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(fields(rows[0]), fields(full));
  // Comparing the key-only record checks that each unset field comes back as it was written.
  EXPECT_EQ(fields(rows[1]), fields(empty));
}

TYPED_TEST(MasterDataRoundTrip, ListInsertReplacesWholeRowsAndKeepsTheLaterOfOneKey) {
  using R = typename TestFixture::Record;
  // An empty list must change nothing and must not throw.
  this->dao_.insertAll(std::vector<R>{});
  EXPECT_TRUE(this->dao_.all().empty());

  this->dao_.insertAll(std::vector<R>{filled<R>("A", 0), filled<R>("C", 0)});
  const R later = filled<R>("A", 100);
  // A key-only "A" and then later "A" arrive in one list, and the stored row ends as later. So the
  // list is written in order, and each row replaces the whole earlier row of its key.
  this->dao_.insertAll(std::vector<R>{keyOnly<R>("A"), later});
  auto rows = this->dao_.all();
  // Still two rows: "A" is replaced and "C" is untouched.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(fields(rows[0]), fields(later));

  // Writing the bare key again must clear every other column of "A". This shows whole-row
  // replacement rather than an update of the fields that are set.
  this->dao_.insertAll(std::vector<R>{keyOnly<R>("A")});
  EXPECT_EQ(fields(this->dao_.all()[0]), fields(keyOnly<R>("A")));
}

TYPED_TEST(MasterDataRoundTrip, NewestRevisionProbeTakesTheHighestTextNullsLast) {
  using R = typename TestFixture::Record;
  EXPECT_FALSE(this->dao_.findOrderByLastRevisionDatetime());
  this->dao_.insertOne(keyOnly<R>("N"));
  // A row with a NULL LAST_REV_DTTM is still found when it is the only row.
  auto onlyNull = this->dao_.findOrderByLastRevisionDatetime();
  ASSERT_TRUE(onlyNull);
  EXPECT_FALSE(onlyNull->lastRevisionDatetime.has_value());
  // The rows are inserted out of order, so only the sort can pick the result. The texts have equal
  // length, so text order matches time order.
  for (auto [key, time] : {std::pair{"A", "20240101000000000"}, std::pair{"B", "20241231235959999"},
                           std::pair{"C", "20240601000000000"}}) {
    R record = keyOnly<R>(key);
    record.lastRevisionDatetime = time;
    this->dao_.insertOne(record);
  }
  // B's time is the highest, and the NULL row N sorts after all three under DESC.
  EXPECT_EQ(this->dao_.findOrderByLastRevisionDatetime()->lastRevisionDatetime,
            "20241231235959999");
}

TYPED_TEST(MasterDataRoundTrip, NotSyncedListsOnlyRowsMarkedZero) {
  using R = typename TestFixture::Record;
  // Only access objects that have findNotSynced compile and run this body; for the rest the test
  // passes with nothing checked.
  if constexpr (requires { this->dao_.findNotSynced(); }) {
    R synced = keyOnly<R>("S"), local = keyOnly<R>("L"), unknown = keyOnly<R>("U");
    synced.synchronizedYn = true;
    local.synchronizedYn = false;
    // unknown leaves synchronizedYn unset, and its NULL row is not listed: only the stored 0
    // matches.
    this->dao_.insertAll(std::vector<R>{synced, local, unknown});
    auto rows = this->dao_.findNotSynced();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(fields(rows[0]), fields(local));
  }
}

TYPED_TEST(MasterDataRoundTrip, ListDeleteRemovesByKeyOnlyAndIgnoresUnknownKeys) {
  using R = typename TestFixture::Record;
  // These access objects are expected to refuse deletes. For them, deleteAll must throw
  // std::logic_error and leave both rows in place.
  constexpr bool insertOnly =
      std::is_same_v<TypeParam, ItemOptionDao> || std::is_same_v<TypeParam, OptionGroupDao> ||
      std::is_same_v<TypeParam, OptionEntityDao> || std::is_same_v<TypeParam, SetEntityDao> ||
      std::is_same_v<TypeParam, MenuItemDao> || std::is_same_v<TypeParam, SelfMenuGroupDao> ||
      std::is_same_v<TypeParam, SelfMenuItemDao> || std::is_same_v<TypeParam, EmployeeDao> ||
      std::is_same_v<TypeParam, EmployeeGroupDao>;
  this->dao_.insertAll(std::vector<R>{filled<R>("A", 0), filled<R>("B", 0)});
  if constexpr (insertOnly) {
    EXPECT_THROW(this->dao_.deleteAll(std::vector<R>{keyOnly<R>("A")}), std::logic_error);
    EXPECT_EQ(this->dao_.all().size(), 2u);
  } else {
    this->dao_.deleteAll(std::vector<R>{});
    // The unknown key removes nothing and raises nothing, so only "A" goes.
    this->dao_.deleteAll(std::vector<R>{keyOnly<R>("A"), keyOnly<R>("nope")});
    auto rows = this->dao_.all();
    ASSERT_EQ(rows.size(), 1u);
    // The remaining row equals a fresh filled "B", because filled gives the same record for one
    // key and seed.
    EXPECT_EQ(fields(rows[0]), fields(filled<R>("B", 0)));
  }
}

TEST(MasterDataFlags, AStoredTwoReadsAsTrueAndIsWrittenBackAsOne) {
  testing::PosDatabaseFixture fixture;
  // Raw SQL bypasses the access object, so a flag column can hold 2, a value other than 0 or 1,
  // and other columns can hold NULL.
  fixture.exec(
      "INSERT INTO ST1_STR_TRM (STR_TRM_ID, MST_TRM_YN, SVR_CONN_YN, CSHR_AUTO_LGIN_YN, SYNCD_YN) "
      "VALUES ('T1', 2, 0, NULL, NULL)");
  auto& terminals = fixture.db().storeTerminalDao();
  auto terminal = terminals.findById("T1");
  ASSERT_TRUE(terminal);
  // A stored 2 reads as true, 0 reads as false, and NULL reads as nullopt.
  EXPECT_EQ(terminal->masterTerminalYn, true);
  EXPECT_EQ(terminal->serverConnectionYn, false);
  EXPECT_FALSE(terminal->cashierAutoLoginYn.has_value());
  EXPECT_FALSE(terminal->synchronizedYn.has_value());
  // Writing the record back must store true as 1 and keep the NULL, which the query below reads.
  terminals.updateOne(*terminal);
  auto check = fixture.db().database().prepare(
      "SELECT MST_TRM_YN, CSHR_AUTO_LGIN_YN IS NULL FROM ST1_STR_TRM");
  ASSERT_TRUE(check->step());
  // Column 1 is the IS NULL test, so a value of 1 means CSHR_AUTO_LGIN_YN is still NULL.
  EXPECT_EQ(check->columnInt64(0), 1);
  EXPECT_EQ(check->columnInt64(1), 1);
}

TEST(MasterDataFlags, RealColumnStoredFromAnIntegerReadsAsReal) {
  testing::PosDatabaseFixture fixture;
  // 12 is an integer literal, and the test checks that it reads back as the double 12.0 in
  // fontSize.
  fixture.exec("INSERT INTO ST1_SLF_MNU_GRP (SLF_MNU_GRP_ID, FNT_SZ) VALUES ('G', 12)");
  auto group = fixture.db().selfMenuGroupDao().findOrderByLastRevisionDatetime();
  ASSERT_TRUE(group);
  EXPECT_EQ(group->fontSize, 12.0);
}

}  // namespace
}  // namespace pelmo::dao
