// Record of the table `BA1_COM_ID`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BA1_COM_ID(X)        \
  X(ID, id, Text)                          \
  X(COM_DT, commonDate, Text)              \
  X(COM_SNO, commonSerialNumber, Integer)
// clang-format on

namespace pelmo::entity {

struct CommonId {
  PELMO_ENTITY(BA1_COM_ID, PELMO_COLUMNS_BA1_COM_ID, "ID")

  CommonId() : id(""), commonDate(""), commonSerialNumber(0) {}

  // `commonDate` "_" `commonSerialNumber`: the same id as the order it numbers. Throws
  // std::logic_error (id unchanged) when commonDate is unset.
  void createId();
};

}  // namespace pelmo::entity
