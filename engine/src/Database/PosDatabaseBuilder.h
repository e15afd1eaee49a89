// Builds a PosDatabase: resolves the file name in the databases folder and opens it at
// schema version 30, creating a new file with the whole schema or upgrading an older one with
// the migrations added here (see DatabaseOpener for the version rules).
//
// `build` throws the error of the open (SqliteError, or a filesystem error); nothing is
// built then and the file keeps its version. Engine thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Database/Sqlite/Migration.h"

namespace pelmo {

class PosDatabase;

class PosDatabaseBuilder {
 public:
  explicit PosDatabaseBuilder(std::string name) : name_(std::move(name)) {}

  PosDatabaseBuilder& addMigrations(const std::vector<sqlite::Migration>& migrations);
  std::shared_ptr<PosDatabase> build();

  const std::string& name() const { return name_; }
  std::filesystem::path fullPath() const;

 private:
  std::string name_;
  std::vector<sqlite::Migration> migrations_;
};

class PosDatabaseFactory {
 public:
  static PosDatabaseBuilder databaseBuilder(std::string name) {
    return PosDatabaseBuilder(std::move(name));
  }
};

}  // namespace pelmo
