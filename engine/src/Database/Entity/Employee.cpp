/*
 * Lists an employee's authority rows by employeeId through the database in posDatabaseSlot; the
 * slot is read first, so a database that is not open fails before an unset employeeId does.
 */
#include "Database/Entity/Employee.h"

#include <stdexcept>

#include "Database/Dao/EmployeeAuthorityDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"

namespace pelmo::entity {

std::vector<EmployeeAuthority> Employee::getEmployeeAuthorities() const {
  PosDatabase& database = posDatabaseSlot.get();
  if (!employeeId) throw std::invalid_argument("The employee has no employee id");
  return database.employeeAuthorityDao().findAllByEmployeeId(*employeeId);
}

}  // namespace pelmo::entity
