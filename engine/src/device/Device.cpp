#include "device/Device.h"

#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/PosMigrations.h"
#include "Database/TraceDatabase.h"

namespace pelmo {

std::string Device::initPosDatabase(const std::string& posDbFileName) {
  if (posDbFileName.empty()) return {};
  auto builder = PosDatabaseFactory::databaseBuilder(posDbFileName);
  builder.addMigrations(PosMigrations::all());
  posDatabaseSlot.set(builder.build());
  return builder.fullPath().string();
}

std::string Device::initTraceDatabase() {
  auto builder = TraceDatabaseFactory::databaseBuilder("trace.db");
  traceDatabaseSlot.set(builder.build());
  return builder.fullPath().string();
}

}  // namespace pelmo
