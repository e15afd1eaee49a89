/*
 * Opens each database file once per process and keeps the connection in a process-wide map keyed
 * by its absolute, canonical path. A first open makes the folder and file owner-only. It then runs
 * `configure`, raises the schema version inside one transaction, and runs `onOpen`. The connection
 * enters the map only after all of these succeed. The map and the databases folder are
 * function-local statics, created on first use.
 */
#include "Database/Sqlite/DatabaseOpener.h"

#include <map>

#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/Transaction.h"
#include "Util/Log.h"
#include "Util/PrivateFiles.h"

namespace pelmo::sqlite {

namespace {

// The map holds shared_ptrs, so every opened connection stays open until the process ends.
std::map<std::string, std::shared_ptr<Connection>>& openConnections() {
  static std::map<std::string, std::shared_ptr<Connection>> connections;
  return connections;
}

std::filesystem::path& folder() {
  // The default is fixed by the working directory at the first call of this function.
  static std::filesystem::path path = std::filesystem::current_path() / "databases";
  return path;
}

void runVersionChange(Connection& connection, const OpenOptions& options) {
  int stored = connection.userVersion();
  // Equal versions run nothing and open no transaction.
  if (stored == options.version) return;
  if (stored > options.version) {
    Log::w("DatabaseOpener", "Database \"" + connection.path() + "\" has schema version " +
                                 std::to_string(stored) + ", newer than " +
                                 std::to_string(options.version) + "; used as it is");
    return;
  }
  // If create, upgrade or setUserVersion throws, the Transaction destructor rolls back, so the
  // file keeps its old version and content.
  Transaction transaction(connection);
  // Stored 0 means never versioned: with wanted 1, create runs and the version becomes 1. Stored 1
  // with wanted 3 calls upgrade(c, 1, 3).
  if (stored == 0) {
    if (options.create) options.create(connection);
  } else if (options.upgrade) {
    options.upgrade(connection, stored, options.version);
  }
  connection.setUserVersion(options.version);
  transaction.commit();
}

}  // namespace

std::shared_ptr<Connection> DatabaseOpener::open(const std::filesystem::path& path,
                                                 const OpenOptions& options) {
  // `absolute` then `weakly_canonical` makes "db/x.db" and "db/../db/x.db" one key even before the
  // file exists.
  std::string key = std::filesystem::weakly_canonical(std::filesystem::absolute(path)).string();
  auto& connections = openConnections();
  // A file already open returns its connection, and the options passed this time are ignored.
  if (auto it = connections.find(key); it != connections.end()) return it->second;

  // The databases hold employee password and PIN digests: owner-only, whatever the umask
  // (SQLite gives its journal and WAL files the database's own mode).
  if (path.has_parent_path()) PrivateFiles::createFolder(path.parent_path());
  PrivateFiles::prepareFile(key);
  auto connection = std::make_shared<Connection>(key);
  // On a throw below the connection is dropped, which closes the file.
  if (options.configure) options.configure(*connection);
  runVersionChange(*connection, options);
  if (options.onOpen) options.onOpen(*connection);
  // Added last, so a failed open leaves no entry and a later open starts afresh.
  connections.emplace(key, connection);
  return connection;
}

std::filesystem::path DatabaseOpener::databasesFolder() {
  return folder();
}

void DatabaseOpener::setDatabasesFolder(std::filesystem::path path) {
  folder() = std::move(path);
}

std::filesystem::path DatabaseOpener::databasePath(const std::string& name) {
  return folder() / name;
}

}  // namespace pelmo::sqlite
