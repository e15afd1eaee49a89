/*
 * Holds the trace database's shared connection and builds its trace-log access object on first
 * request. The builder opens the named file in the databases folder with foreign keys on. A file
 * without a stored version gets the log table and its count view. A file at a lower version goes
 * through MigrationPlan with an empty list of steps.
 */
#include "Database/TraceDatabase.h"

#include "Database/Dao/TraceLogDao.h"
#include "Database/MigrationPlan.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/DatabaseOpener.h"

namespace pelmo {

TraceDatabase::TraceDatabase(std::shared_ptr<sqlite::Connection> database)
    : database_(std::move(database)) {}

TraceDatabase::~TraceDatabase() = default;

dao::TraceLogDao& TraceDatabase::traceLogDao() {
  // Created on the first call and kept; it shares this object's connection.
  if (!traceLogDao_) traceLogDao_ = std::make_unique<dao::TraceLogDao>(database_);
  return *traceLogDao_;
}

std::filesystem::path TraceDatabaseBuilder::fullPath() const {
  return sqlite::DatabaseOpener::databasePath(name_);
}

std::shared_ptr<TraceDatabase> TraceDatabaseBuilder::build() {
  sqlite::OpenOptions options;
  options.version = TraceDatabase::kSchemaVersion;
  // Runs on each first open of the file in the process, before the version step.
  options.configure = [](sqlite::Connection& c) { c.exec("PRAGMA foreign_keys = ON"); };
  options.create = [](sqlite::Connection& c) {
    // IF NOT EXISTS lets creation succeed on a file that already has the table but a stored
    // version of 0.
    c.exec(
        "CREATE TABLE IF NOT EXISTS `SY1_TRACE_LOG` (`ID` INTEGER, `LOG` TEXT, `STR_ID` TEXT, "
        "`STR_TRM_ID` TEXT, `LAST_REV_DTTM` TEXT, `SYNCD_YN` INTEGER, PRIMARY KEY (`ID`))");
    c.exec(
        "CREATE VIEW IF NOT EXISTS `SY1_TRACE_LOG_COUNT` AS SELECT COUNT(*) AS count FROM "
        "SY1_TRACE_LOG");
  };
  options.upgrade = [](sqlite::Connection& c, int stored, int wanted) {
    // The list of steps passed is empty.
    MigrationPlan::run({}, c, stored, wanted);
  };
  // A second build for the same file gets the same connection wrapped in a new TraceDatabase.
  return std::make_shared<TraceDatabase>(sqlite::DatabaseOpener::open(fullPath(), options));
}

}  // namespace pelmo
