/*
 * Checks EmployeeBL and TableBL against a PosDatabaseFixture database: PIN checks, ambiguous
 * passwords, permissions and employee lists, and the move of table joins after a sale. It also
 * covers state-"99" download rows and the rollback of failed writes. Rows are seeded either
 * through the DAOs or as raw SQL. SQLite triggers that raise ABORT force writes to fail midway.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/BusinessLogic/EmployeeBL.h"
#include "Database/BusinessLogic/TableBL.h"
#include "Database/Dao/AdminUserDao.h"
#include "Database/Dao/EmployeeAuthorityDao.h"
#include "Database/Dao/EmployeeDao.h"
#include "Database/Dao/EmployeeGroupDao.h"
#include "Database/Dao/TableDao.h"
#include "Database/Dao/TableDetailDao.h"
#include "Database/Dao/TableGroupDao.h"
#include "Database/Dao/TableLinkDao.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/testing/PosDatabaseFixture.h"
#include "Util/Security.h"
#include "pelmo/FacadeTesting.h"

namespace pelmo {
namespace {

// gtest builds this class for each test, so every test gets its own fixture member.
struct StaffTest : ::testing::Test {
  testing::PosDatabaseFixture fixture;
  EmployeeBL& bl = EmployeeBL::instance();

  // Writes straight through the DAO, bypassing EmployeeBL, with the PIN stored as the caller
  // passes it (the tests pass digests).
  void admin(const std::string& id, const std::string& loginId, std::optional<std::string> pin,
             std::string state = "00") {
    entity::AdminUser row;
    row.adminUserId = id;
    row.loginId = loginId;
    row.pin = std::move(pin);
    row.stateCode = std::move(state);
    fixture.db().adminUserDao().insertOne(row);
  }
  // Only builds the row; the password is stored as its SHA-256 digest while findPassword is given
  // plain text.
  entity::Employee employee(const std::string& id, std::optional<std::string> adminId,
                            std::optional<std::string> password = {}, std::string state = "00") {
    entity::Employee row;
    row.employeeId = id;
    row.adminUserId = std::move(adminId);
    if (password) row.loginPassword = Security::digestSHA256(*password);
    row.stateCode = std::move(state);
    return row;
  }
  void authority(const std::string& employeeId, const std::string& code, std::string state) {
    entity::EmployeeAuthority row;
    // Joining employee id and code keeps the key unique per (employee, code) pair.
    row.employeeAuthorityId = employeeId + code;
    row.employeeId = employeeId;
    row.clientAuthorityGroupCode = code;
    row.stateCode = std::move(state);
    fixture.db().employeeAuthorityDao().insertOne(row);
  }
};

TEST_F(StaffTest, PinCheckAnswersNoneFalseOrTrueAndLogsNoSecret) {
  admin("A1", "boss", Security::digestSHA256("1234"));
  admin("", "blank", Security::digestSHA256("0000"));  // found by an employee without one
  admin("A3", "nopin", {});
  // E2 points at an admin that does not exist, E3 at none (so the blank-id admin), and E4 at an
  // admin with no PIN.
  bl.insertEmployeeList(std::vector{employee("E1", "A1"), employee("E2", "NOPE"),
                                    employee("E3", std::nullopt), employee("E4", "A3")});
  testing::LogCapture log;
  struct Case {
    const char* employee;
    const char* pin;
    std::optional<bool> want;
  };
  // A wrong or empty PIN gives false, while an unknown admin or employee gives none. E4's "" is
  // false, so a missing PIN never matches an empty entry.
  for (const Case& c : {Case{"E1", "1234", true}, Case{"E1", "1235", false},
                        Case{"E1", "", false}, Case{"E2", "1234", std::nullopt},
                        Case{"missing", "1234", std::nullopt}, Case{"E3", "0000", true},
                        Case{"E3", "1234", false}, Case{"E4", "", false}})
    EXPECT_EQ(bl.checkPin(c.employee, c.pin), c.want) << c.employee << " / " << c.pin;
  // No captured line may hold the plain PIN or its digest.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("1234"), std::string::npos) << line;
    EXPECT_EQ(line.find(Security::digestSHA256("1234")), std::string::npos) << line;
  }
  // With no database in the slot, checkPin answers none and the login lookup is empty; neither
  // throws.
  posDatabaseSlot.set(nullptr);
  EXPECT_EQ(bl.checkPin("E1", "1234"), std::nullopt);
  EXPECT_TRUE(bl.getEmpListByLoginId("boss").empty());
}

// E4's "gone" is in state "99", so it is not found, unlike "alpha".
TEST_F(StaffTest, APasswordSharedByTwoEmployeesIsRefusedNotGuessed) {
  bl.insertEmployeeList(std::vector{employee("E1", "A1", "alpha"), employee("E2", "A1", "shared"),
                                    employee("E3", "A1", "shared"),
                                    employee("E4", "A1", "gone", "99")});
  EXPECT_EQ(bl.findPassword("alpha")->employeeId, "E1");
  EXPECT_EQ(bl.findPassword("nothing"), std::nullopt);
  EXPECT_EQ(bl.findPassword("gone"), std::nullopt);
  try {
    bl.findPassword("shared");
    ADD_FAILURE() << "an ambiguous password was taken";
  } catch (const AmbiguousPassword& error) {
    // The error names both matching employees but its message never contains the password.
    EXPECT_EQ(error.employeeIds(), (std::vector<std::string>{"E2", "E3"}));
    EXPECT_EQ(std::string(error.what()).find("shared"), std::string::npos);
  }
}

TEST_F(StaffTest, PermissionsListsAndHooks) {
  admin("A1", "boss", {});
  admin("A2", "old", {}, "99");
  bl.insertEmployeeList(std::vector{employee("E1", "A1"), employee("E2", "A1"),
                                    employee("E9", "A1", {}, "99"), employee("E5", "A2")});
  authority("E1", "MANAGER", "99");  // any state counts
  authority("E1", "CASHIER", "00");

  const auto e1 = *bl.getEmployeeByEmpId("E1");
  const auto e2 = *bl.getEmployeeByEmpId("E2");
  // An empty list of required codes always passes; otherwise any single matching code is enough.
  EXPECT_TRUE(bl.hasPermission(e2, {}));
  EXPECT_FALSE(bl.hasPermission(e2, {"MANAGER"}));
  EXPECT_TRUE(bl.hasPermission(e1, {"OWNER", "MANAGER"}));
  EXPECT_FALSE(bl.hasPermission(e1, {"OWNER"}));

  // Sorted, because the queries' row order is not part of what is tested.
  auto ids = [](const std::vector<entity::Employee>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(*row.employeeId);
    std::sort(out.begin(), out.end());
    return out;
  };
  // A downloaded employee in state "99" is stored with it and left out of the lists.
  EXPECT_EQ(bl.getEmployeeByEmpId("E9")->stateCode, "99");
  // E5 is listed even though its admin is in state "99"; only the employee's own state filters
  // this list.
  EXPECT_EQ(ids(bl.getEmpList()), (std::vector<std::string>{"E1", "E2", "E5"}));
  EXPECT_EQ(ids(bl.getEmpListByLoginId("boss")), (std::vector<std::string>{"E1", "E2"}));
  // The login lookup does skip an admin in state "99", unlike getEmpList above.
  EXPECT_TRUE(bl.getEmpListByLoginId("old").empty());
  EXPECT_TRUE(bl.getEmpListByLoginId("nobody").empty());
  EXPECT_EQ(bl.getEmployeeByEmpId(std::nullopt), std::nullopt);

  entity::EmployeeGroup group;
  group.employeeGroupId = "EG";
  group.stateCode = "99";
  bl.insertEmployeeGroupList(std::vector{group});
  // Unlike tables, an employee group in state "99" is stored, not deleted.
  EXPECT_EQ(fixture.db().employeeGroupDao().findOrderByLastRevisionDatetime()->stateCode, "99");
}

struct TablesTest : ::testing::Test {
  testing::PosDatabaseFixture fixture;
  TableBL& bl = TableBL::instance();

  // Each tuple is (link id, head table, joined table), inserted as raw SQL so no TableBL logic
  // runs.
  void links(std::initializer_list<std::tuple<const char*, const char*, const char*>> rows) {
    for (auto [id, head, joined] : rows)
      fixture.exec(std::string("INSERT INTO ST1_TAB_LNK (ID, TAB_ID, LNKD_TAB_ID) VALUES ('") +
                   id + "', '" + head + "', '" + joined + "')");
  }
  // "id:head>joined" for every link, by id.
  std::vector<std::string> linkRows() {
    std::vector<std::string> out;
    // Only these heads are scanned, which covers every head the cases create, including the new
    // head "10".
    for (const char* head : {"1", "2", "3", "4", "5", "10"})
      for (const auto& link : fixture.db().tableLinkDao().findAllByTableId(head))
        out.push_back(*link.id + ":" + *link.tableId + ">" + *link.linkedTableId);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(TablesTest, ASaleMovesTheJoinOnToTheNextTable) {
  using Rows = std::vector<std::string>;
  struct Case {
    const char* what;
    const char* table;
    Rows want;
  };
  // For table 1, the joined tables sort as text "10" < "2" < "3", so L1 (1>10) is deleted and L2
  // and L3 move to head 10.
  const Case cases[] = {
      {"a head: the first joined table (as text) becomes the head", "1",
       {"L2:10>2", "L3:10>3", "L4:4>5"}},
      {"a free table changes nothing", "7", {"L1:1>10", "L2:1>2", "L3:1>3", "L4:4>5"}},
      {"a joined table leaves its join", "3", {"L1:1>10", "L2:1>2", "L4:4>5"}},
      {"a head with one link leaves no join", "4", {"L1:1>10", "L2:1>2", "L3:1>3"}},
  };
  for (const auto& c : cases) {
    // Reset and reseed per case so each case starts from the same four links.
    fixture.exec("DELETE FROM ST1_TAB_LNK");
    links({{"L1", "1", "10"}, {"L2", "1", "2"}, {"L3", "1", "3"}, {"L4", "4", "5"}});
    bl.updateTableLinkAfterSale(c.table);
    EXPECT_EQ(linkRows(), c.want) << c.what;
  }
}

TEST_F(TablesTest, AFailedMoveLeavesTheLinksAsTheyWere) {
  links({{"L1", "1", "2"}, {"L2", "1", "3"}});
  // The first update aborts after L1 has already been deleted. Seeing L1 again proves the delete
  // was rolled back too.
  fixture.exec(
      "CREATE TRIGGER refuse BEFORE UPDATE ON ST1_TAB_LNK BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_THROW(bl.updateTableLinkAfterSale("1"), sqlite::SqliteError);
  EXPECT_EQ(linkRows(), (std::vector<std::string>{"L1:1>2", "L2:1>3"}));
}

TEST_F(TablesTest, TableHooksDropDeletedRowsAsOneWrite) {
  auto table = [](const char* id, const char* state) {
    entity::Table row;
    row.tableId = id;
    row.tableName = std::string("T") + id;
    row.stateCode = state;
    return row;
  };
  // Row "3" arrives in state "99", so it is deleted by key (a no-op here) and never stored.
  bl.insertTableList(std::vector{table("1", "00"), table("2", "00"), table("3", "99")});
  EXPECT_EQ(bl.getAllTabList().size(), 2u);
  EXPECT_FALSE(bl.getTabByTabCode("3"));
  EXPECT_THROW(bl.getTabByTabCode(std::nullopt), std::invalid_argument);

  bl.insertTableList({});  // leaves the table alone
  // Table 1 in state "99" removes the stored table 1 in the same call that adds table 4.
  bl.insertTableList(std::vector{table("1", "99"), table("4", "00")});
  EXPECT_FALSE(bl.getTabByTabCode("1"));
  EXPECT_EQ(bl.getTabByTabCode("4")->tableName, "T4");

  // A refused row undoes the deletions of the same download.
  fixture.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON ST1_TAB WHEN NEW.TAB_ID = 'BAD' "
      "BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_THROW(bl.insertTableList(std::vector{table("2", "99"), table("BAD", "00")}),
               sqlite::SqliteError);
  // Table 2 survives because its deletion shared the transaction with the refused "BAD" insert.
  EXPECT_TRUE(bl.getTabByTabCode("2"));

  entity::TableGroup group;
  group.tableGroupId = "TG";
  group.stateCode = "00";
  bl.insertTableGroupList(std::vector{group});
  EXPECT_TRUE(fixture.db().tableGroupDao().findOrderByLastRevisionDatetime());
  group.stateCode = "99";
  // Sending the same group again in state "99" removes the stored one.
  bl.insertTableGroupList(std::vector{group});
  EXPECT_FALSE(fixture.db().tableGroupDao().findOrderByLastRevisionDatetime());

  entity::TableDetail detail;
  detail.tableId = "4";
  detail.stateCode = "99";
  bl.insertTableDetailList(std::vector{detail});
  EXPECT_FALSE(fixture.db().tableDetailDao().findOrderByLastRevisionDatetime());
}

}  // namespace
}  // namespace pelmo
