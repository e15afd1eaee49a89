// Opens database files with a schema version: one connection per file in the process,
// creation or upgrade and the version change in one transaction.
//
// `open` resolves nothing itself; `databasePath` joins a file name to the databases folder
// (a folder below the working directory unless `setDatabasesFolder` chose another). The
// opener keeps every connection it opened until the process ends; a second open of the same
// file returns that connection at once and runs no callback. Opening (steps in order):
//   1. configure runs;
//   2. the stored version is read; when it is below the wanted one, one transaction holds
//      create (stored version 0) or upgrade (stored, wanted) and the version change;
//   3. a stored version above the wanted one is kept as it is, with a warning: the file was
//      written by a newer program and lowering its number would hide that;
//   4. onOpen runs.
// Any failure rolls the transaction back, closes the file and throws; the file keeps its
// version and content, and a later open starts afresh. Engine thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace pelmo::sqlite {

class Connection;

struct OpenOptions {
  int version = 1;
  std::function<void(Connection&)> configure;
  std::function<void(Connection&)> create;
  std::function<void(Connection&, int storedVersion, int newVersion)> upgrade;
  std::function<void(Connection&)> onOpen;
};

class DatabaseOpener {
 public:
  static std::shared_ptr<Connection> open(const std::filesystem::path& path,
                                          const OpenOptions& options);

  static std::filesystem::path databasesFolder();
  static void setDatabasesFolder(std::filesystem::path folder);
  // The full path of a database file name inside the databases folder.
  static std::filesystem::path databasePath(const std::string& name);
};

}  // namespace pelmo::sqlite
