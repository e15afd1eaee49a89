// The schema upgrades of the POS database from version 25 to 30, one step per version, in
// ascending order. Each step runs its fixed statements one after the other.
#pragma once

#include <vector>

#include "Database/Sqlite/Migration.h"

namespace pelmo {

class PosMigrations {
 public:
  static std::vector<sqlite::Migration> all();
};

}  // namespace pelmo
