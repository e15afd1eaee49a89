// The per-store POS database: its open connection, its change broadcast and the registry of
// its 53 access objects, each created on first use and kept for the life of this object.
//
// Built only by PosDatabaseBuilder. Several PosDatabase objects may wrap the same connection
// (every build of an already open file); each keeps its own access objects. Engine thread
// only; the getters do not throw.
#pragma once

#include <memory>

#include "Database/ChangeListener.h"
#include "Database/PosDaoRegistry.h"

namespace pelmo::sqlite {
class Connection;
}

namespace pelmo::dao {
#define PELMO_POS_DAO_FORWARD(getter, Dao, announces) class Dao;
PELMO_POS_DAOS(PELMO_POS_DAO_FORWARD)
#undef PELMO_POS_DAO_FORWARD
}  // namespace pelmo::dao

namespace pelmo {

class PosDatabase {
 public:
  static constexpr int kSchemaVersion = 30;

  explicit PosDatabase(std::shared_ptr<sqlite::Connection> database);
  ~PosDatabase();
  PosDatabase(const PosDatabase&) = delete;
  PosDatabase& operator=(const PosDatabase&) = delete;

  sqlite::Connection& database() const { return *database_; }
  const std::shared_ptr<sqlite::Connection>& sharedDatabase() const { return database_; }
  ChangeListener& changeListener() { return changeListener_; }

#define PELMO_POS_DAO_GETTER(getter, Dao, announces) dao::Dao& getter();
  PELMO_POS_DAOS(PELMO_POS_DAO_GETTER)
#undef PELMO_POS_DAO_GETTER

 private:
  std::shared_ptr<sqlite::Connection> database_;
  ChangeListener changeListener_;
#define PELMO_POS_DAO_SLOT(getter, Dao, announces) std::unique_ptr<dao::Dao> getter##_;
  PELMO_POS_DAOS(PELMO_POS_DAO_SLOT)
#undef PELMO_POS_DAO_SLOT
};

}  // namespace pelmo
