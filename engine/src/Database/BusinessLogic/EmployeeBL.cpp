/*
 * Implements EmployeeBL on the employee, admin-user and employee-group access objects. PINs and
 * passwords are turned into Security's SHA-256 digests before any lookup or comparison, so no
 * clear text reaches a query. checkPin follows employee, then admin user, then the stored PIN
 * digest. findPassword looks employees up by password digest and refuses a digest that more than
 * one row shares. The class holds no fields; instance() hands out one shared object.
 */
#include "Database/BusinessLogic/EmployeeBL.h"

#include <algorithm>

#include "Database/Dao/AdminUserDao.h"
#include "Database/Dao/EmployeeDao.h"
#include "Database/Dao/EmployeeGroupDao.h"
#include "Util/Security.h"

namespace pelmo {
namespace {

// Passed to every finder as the state code to leave out.
constexpr const char* kDeleted = "99";

}  // namespace

AmbiguousPassword::AmbiguousPassword(std::vector<std::string> employeeIds)
    : ApiException(409, "The password belongs to more than one employee"),
      employeeIds_(std::move(employeeIds)) {}

EmployeeBL& EmployeeBL::instance() {
  static EmployeeBL bl;
  return bl;
}

std::optional<bool> EmployeeBL::checkPin(const std::string& employeeId, const std::string& pin) {
  // Checked before any access object is used, so a missing database gives none here instead of an
  // exception.
  if (!hasPosDatabase()) return std::nullopt;
  const auto employee = employeeDao().findById(employeeId);
  if (!employee) return std::nullopt;
  // An employee without an admin-user id is looked up under "", as the header describes.
  const auto admin = adminUserDao().findById(employee->adminUserId.value_or(""));
  if (!admin) return std::nullopt;
  return Security::digestEquals(Security::digestSHA256(pin), admin->pin.value_or(""));
}

std::optional<entity::Employee> EmployeeBL::findPassword(const std::string& password) {
  auto matches =
      employeeDao().findAllByLoginPasswordAndStateCode(Security::digestSHA256(password), kDeleted);
  if (matches.empty()) return std::nullopt;
  // Collects every matching id, with "" for a row that has none, so the exception names all the
  // employees concerned.
  if (matches.size() > 1) {
    std::vector<std::string> ids;
    for (const auto& employee : matches) ids.push_back(employee.employeeId.value_or(""));
    throw AmbiguousPassword(std::move(ids));
  }
  return std::move(matches.front());
}

bool EmployeeBL::hasPermission(const entity::Employee& employee,
                               const std::vector<std::string>& groupCodes) {
  // An empty list puts no restriction on the employee, even one with no authority rows.
  if (groupCodes.empty()) return true;
  const auto authorities = employee.getEmployeeAuthorities();
  return std::any_of(authorities.begin(), authorities.end(), [&](const auto& authority) {
    // An authority row with no group code never matches.
    return authority.clientAuthorityGroupCode &&
           std::find(groupCodes.begin(), groupCodes.end(), *authority.clientAuthorityGroupCode) !=
               groupCodes.end();
  });
}

std::vector<entity::Employee> EmployeeBL::getEmpList() {
  return employeeDao().findAllByStateCode(kDeleted);
}

std::vector<entity::Employee> EmployeeBL::getEmpListByLoginId(const std::string& loginId) {
  // Checked first, so a missing database gives an empty list instead of an exception.
  if (!hasPosDatabase()) return {};
  const auto admin = adminUserDao().findByLoginId(loginId);
  if (!admin) return {};
  return employeeDao().findAllByAdminUserId(admin->adminUserId.value_or(""));
}

std::optional<entity::Employee> EmployeeBL::getEmployeeByEmpId(
    const std::optional<std::string>& employeeId) {
  if (!employeeId) return std::nullopt;
  return employeeDao().findById(*employeeId);
}

void EmployeeBL::insertEmployeeList(std::span<const entity::Employee> employees) {
  employeeDao().insertAll(employees);
}

void EmployeeBL::insertEmployeeGroupList(std::span<const entity::EmployeeGroup> groups) {
  employeeGroupDao().insertAll(groups);
}

}  // namespace pelmo
