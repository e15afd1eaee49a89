// Test support: points the databases folder at a fresh temporary folder for the life of the
// object and removes it afterwards. Files opened through the opener stay open for the rest
// of the process, so every test gets a folder (and so paths) of its own.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Database/Sqlite/DatabaseOpener.h"

namespace pelmo::testing {

class TempDatabaseFolder {
 public:
  TempDatabaseFolder() : previous_(sqlite::DatabaseOpener::databasesFolder()) {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("pelmo-db-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    sqlite::DatabaseOpener::setDatabasesFolder(path_);
  }
  ~TempDatabaseFolder() {
    sqlite::DatabaseOpener::setDatabasesFolder(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace pelmo::testing
