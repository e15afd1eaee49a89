#include "device/Device.h"

#include <gtest/gtest.h>

#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo {
namespace {

TEST(DeviceTest, DatabasesOpenIntoTheirSlotsAndAFailedOpenKeepsTheSlot) {
  testing::TempDatabaseFolder folder;
  posDatabaseSlot.set(nullptr);
  EXPECT_THROW(posDatabaseSlot.get(), DatabaseNotOpen);
  EXPECT_EQ(Device::initPosDatabase(""), "");
  EXPECT_FALSE(posDatabaseSlot.hasValue());

  auto path = Device::initPosDatabase("pandro-S1.db");
  EXPECT_EQ(path, (folder.path() / "pandro-S1.db").string());
  PosDatabase* first = &posDatabaseSlot.get();
  EXPECT_EQ(first->database().userVersion(), 30);

  {
    sqlite::Connection broken((folder.path() / "pandro-S2.db").string());
    broken.setUserVersion(27);  // no tables: the first upgrade step fails
  }
  EXPECT_THROW(Device::initPosDatabase("pandro-S2.db"), sqlite::SqliteError);
  EXPECT_EQ(&posDatabaseSlot.get(), first);

  EXPECT_EQ(Device::initTraceDatabase(), (folder.path() / "trace.db").string());
  EXPECT_TRUE(traceDatabaseSlot.hasValue());
  posDatabaseSlot.set(nullptr);
  traceDatabaseSlot.set(nullptr);
}

}  // namespace
}  // namespace pelmo
