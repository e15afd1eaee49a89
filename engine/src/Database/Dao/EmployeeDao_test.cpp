// Staff lookups: state filters, the password digest match and the admin user by login id.
#include "Database/Dao/EmployeeDao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Database/Dao/AdminUserDao.h"
#include "Database/Dao/EmployeeAuthorityDao.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/testing/PosDatabaseFixture.h"
#include "Util/Log.h"
#include "Util/Security.h"

namespace pelmo::dao {
namespace {

using entity::AdminUser;
using entity::Employee;

// Builds an employee with only the fields the lookups filter on. State defaults to "00" and admin
// user to "ADM1", and either can be passed as none to store NULL.
Employee employee(std::string id, std::optional<std::string> password,
                  std::optional<std::string> state = "00",
                  std::optional<std::string> admin = "ADM1") {
  Employee e;
  e.employeeId = std::move(id);
  e.loginPassword = std::move(password);
  e.stateCode = std::move(state);
  e.adminUserId = std::move(admin);
  return e;
}

// Sorts the ids so the checks don't depend on row order, which the queries leave open.
// Dereferences employeeId, so every row must have one.
std::vector<std::string> ids(const std::vector<Employee>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(*r.employeeId);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(EmployeeDao, StateFiltersAndPasswordDigests) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().employeeDao();
  const std::string pw1 = Security::digestSHA256("1234");
  const std::string pw2 = Security::digestSHA256("5678");
  dao.insertAll(std::vector<Employee>{employee("E1", pw1), employee("E2", pw1), employee("E3", pw2),
                                      employee("E4", pw1, "99"), employee("E5", pw1, std::nullopt),
                                      employee("E6", std::nullopt), employee("E7", pw2, "00", ""),
                                      employee("E8", pw2, "00", std::nullopt)});

  // E4 drops out for state "99", and E5 because a NULL state never passes `!=`. E6 stays without a
  // password, and E7 and E8 stay whatever their admin user.
  EXPECT_EQ(ids(dao.findAllByStateCode("99")),
            (std::vector<std::string>{"E1", "E2", "E3", "E6", "E7", "E8"}));
  // An empty admin id matches only E7's stored empty text, not E8's NULL.
  EXPECT_EQ(ids(dao.findAllByAdminUserId("")), std::vector<std::string>{"E7"});
  // The fixed "99" filter leaves out E4, and E5's NULL state fails `<>`. E7 and E8 fall to their
  // admin id.
  EXPECT_EQ(ids(dao.findAllByAdminUserId("ADM1")),
            (std::vector<std::string>{"E1", "E2", "E3", "E6"}));
  EXPECT_EQ(dao.findById("E4")->stateCode, "99");
  EXPECT_EQ(dao.findById("E5")->stateCode, std::nullopt);

  struct Case {
    std::string digest;
    std::vector<std::string> expected;
  };
  // pw1 finds only E1 and E2: E4 has state "99" and E5 has no state. pw2 also finds E7 and E8,
  // since this lookup ignores the admin user. E6 never becomes a candidate because the SQL skips
  // NULL passwords.
  for (const Case& c : std::vector<Case>{
           {pw1, {"E1", "E2"}},
           {pw2, {"E3", "E7", "E8"}},
           {Security::digestSHA256("0000"), {}},
           {pw1.substr(0, 43), {}},  // a prefix is no match
           {"", {}},                 // an unset password matches nothing
       })
    EXPECT_EQ(ids(dao.findAllByLoginPasswordAndStateCode(c.digest, "99")), c.expected) << c.digest;
}

// findByLoginId keeps only rows whose state is set and differs from "99", so A2 and A3 are reached
// only by id.
TEST(AdminUserDao, LoginIdLookupAndItsDuplicateErrorCarryNoSecret) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().adminUserDao();
  auto admin = [](std::string id, std::string login, std::optional<std::string> state) {
    AdminUser a;
    a.adminUserId = std::move(id);
    a.loginId = std::move(login);
    a.pin = Security::digestSHA256("9999");
    a.stateCode = std::move(state);
    return a;
  };
  dao.insertAll(std::vector<AdminUser>{admin("A1", "owner", "00"), admin("A2", "gone", "99"),
                                       admin("A3", "nostate", std::nullopt)});
  EXPECT_EQ(dao.findByLoginId("owner")->pin, Security::digestSHA256("9999"));
  EXPECT_FALSE(dao.findByLoginId("gone"));
  EXPECT_FALSE(dao.findByLoginId("nostate"));
  EXPECT_EQ(dao.findById("A2")->loginId, "gone");

  std::vector<std::string> logged;
  // Collects each log line while the duplicate is looked up, so the loop below can check that the
  // PIN digest appears in none.
  auto previousSink = Log::setSink([&](std::string_view line) { logged.emplace_back(line); });
  // A second live admin with login "owner" makes the single-row lookup fail.
  dao.insertOne(admin("A4", "owner", "00"));
  try {
    dao.findByLoginId("owner");
    FAIL() << "expected an error";
  } catch (const sqlite::SqliteError& e) {
    const std::string text = e.what();
    // The message carries the SQL with its placeholders, not the bound login id or any stored
    // value such as the PIN.
    EXPECT_EQ(text,
              "Query returned more than one row for 'SELECT * FROM CO1_ADM_USR WHERE LGIN_ID = ?1 "
              "AND STAT_CD <> \"99\"'");
  }
  // Puts back the sink that setSink returned.
  Log::setSink(previousSink);
  for (const std::string& line : logged)
    EXPECT_EQ(line.find(Security::digestSHA256("9999")), std::string::npos) << line;
}

// deleteAll goes by key: X1 is passed with empty employee and group fields, yet its stored row is
// removed.
TEST(EmployeeAuthorityDao, RowsOfAnEmployee) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().employeeAuthorityDao();
  auto authority = [](std::string id, std::string employeeId, std::string code) {
    entity::EmployeeAuthority a;
    a.employeeAuthorityId = std::move(id);
    a.employeeId = std::move(employeeId);
    a.clientAuthorityGroupCode = std::move(code);
    return a;
  };
  dao.insertAll(std::vector<entity::EmployeeAuthority>{
      authority("X1", "E1", "400"), authority("X2", "E1", "100"), authority("X3", "E2", "000")});
  EXPECT_EQ(dao.findAllByEmployeeId("E1").size(), 2u);
  EXPECT_TRUE(dao.findAllByEmployeeId("E9").empty());
  dao.deleteAll(std::vector<entity::EmployeeAuthority>{authority("X1", "", "")});
  EXPECT_EQ(dao.findAllByEmployeeId("E1").size(), 1u);
}

}  // namespace
}  // namespace pelmo::dao
