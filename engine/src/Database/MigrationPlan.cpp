/*
 * Chooses, orders and applies the migration steps for one database upgrade on the given
 * connection.
 */
#include "Database/MigrationPlan.h"

#include <algorithm>

#include "Database/Sqlite/SqliteError.h"

namespace pelmo {

void MigrationPlan::run(const std::vector<sqlite::Migration>& migrations,
                        sqlite::Connection& connection, int storedVersion, int newVersion) {
  std::vector<const sqlite::Migration*> steps;
  // A migration starting below the stored version is skipped: with stored version 2, a 1→2 step is
  // left out.
  for (const auto& migration : migrations)
    if (migration.startVersion >= storedVersion) steps.push_back(&migration);
  // The stable sort keeps migrations that share a start version in the order they were supplied.
  std::stable_sort(steps.begin(), steps.end(),
                   [](auto* a, auto* b) { return a->startVersion < b->startVersion; });
  // The check runs before any step, so when the final step is missing nothing is migrated at all.
  if (steps.empty() || steps.back()->endVersion != newVersion)
    throw sqlite::SqliteError(1,
                              "There is no migration supplied to update the database to the "
                              "current version. Aborting the migration.");
  // An exception from one step propagates at once, and the steps after it do not run.
  for (const auto* step : steps) step->migrate(connection);
}

}  // namespace pelmo
