#include "Database/PosDatabaseBuilder.h"

#include "Database/MigrationPlan.h"
#include "Database/PosDatabase.h"
#include "Database/Schema/PosSchema.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/DatabaseOpener.h"

namespace pelmo {

PosDatabaseBuilder& PosDatabaseBuilder::addMigrations(
    const std::vector<sqlite::Migration>& migrations) {
  migrations_.insert(migrations_.end(), migrations.begin(), migrations.end());
  return *this;
}

std::filesystem::path PosDatabaseBuilder::fullPath() const {
  return sqlite::DatabaseOpener::databasePath(name_);
}

std::shared_ptr<PosDatabase> PosDatabaseBuilder::build() {
  sqlite::OpenOptions options;
  options.version = PosDatabase::kSchemaVersion;
  options.configure = [](sqlite::Connection& c) {
    c.exec("PRAGMA foreign_keys = ON");
    // A write-ahead log still syncs every commit (synchronous FULL) but needs one sync per
    // commit instead of the rollback journal's three or four: each payment stays durable
    // when it is answered, at a fraction of the cost.
    c.exec("PRAGMA journal_mode = WAL");
    c.exec("PRAGMA synchronous = FULL");
    // Statement journals and sorting tables live only as long as one statement or
    // transaction and are never read after a crash: keeping them in memory spares a
    // temporary file created and removed on every payment.
    c.exec("PRAGMA temp_store = MEMORY");
  };
  options.create = [](sqlite::Connection& c) {
    for (const std::string& statement : schema::PosSchema::createStatements()) c.exec(statement);
  };
  options.upgrade = [migrations = migrations_](sqlite::Connection& c, int stored, int wanted) {
    MigrationPlan::run(migrations, c, stored, wanted);
  };
  return std::make_shared<PosDatabase>(sqlite::DatabaseOpener::open(fullPath(), options));
}

}  // namespace pelmo
