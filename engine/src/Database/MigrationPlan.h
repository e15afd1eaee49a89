// The upgrade rule shared by the databases: of the given migrations, those starting at or
// above the stored version run in ascending order of start version; the last must end at
// the new version, or the upgrade fails with "There is no migration supplied to update the
// database to the current version. Aborting the migration." Gaps are not looked for.
#pragma once

#include <vector>

#include "Database/Sqlite/Migration.h"

namespace pelmo {

class MigrationPlan {
 public:
  static void run(const std::vector<sqlite::Migration>& migrations, sqlite::Connection& connection,
                  int storedVersion, int newVersion);
};

}  // namespace pelmo
