/*
 * Checks the shared base of the business-logic classes: DAO accessors follow whatever database
 * each slot holds, the common serial number is built from the terminal hash and the minutes and
 * seconds, operation-type codes are looked up, and term maps must be set before they are read. The
 * tests change process-wide state (the slots, the current terminal id, the clock and the term
 * maps) and put it back at their end.
 */
#include "Database/BusinessLogic/BaseBL.h"

#include <gtest/gtest.h>

#include "Database/Dao/OrderHistoryDao.h"
#include "Database/Dao/TraceLogDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/TraceDatabase.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Util/ProcessValues.h"

namespace pelmo {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(BaseBLTest, AccessorsFollowTheDatabaseSlots) {
  testing::TempDatabaseFolder folder;
  // An empty POS slot beside an open trace slot: the POS accessors throw while the trace accessor
  // still works, so each accessor depends only on its own slot.
  posDatabaseSlot.set(nullptr);
  traceDatabaseSlot.set(TraceDatabaseFactory::databaseBuilder("trace.db").build());
  EXPECT_FALSE(BaseBL::hasPosDatabase());
  EXPECT_THROW(BaseBL::orderHistoryDao(), DatabaseNotOpen);
  EXPECT_NO_THROW(BaseBL::traceLogDao().findAll());

  auto first = PosDatabaseFactory::databaseBuilder("pandro-B1.db").build();
  auto second = PosDatabaseFactory::databaseBuilder("pandro-B2.db").build();
  posDatabaseSlot.set(first);
  EXPECT_EQ(&BaseBL::orderHistoryDao(), &first->orderHistoryDao());
  EXPECT_EQ(&BaseBL::saleACDao(), &first->salesAccountHistoryDao());
  // Swapping the slot changes what the same accessor returns at once, so nothing is cached between
  // calls.
  posDatabaseSlot.set(second);
  EXPECT_EQ(&BaseBL::orderHistoryDao(), &second->orderHistoryDao());

  // Both slots are emptied so later tests start with no database open.
  posDatabaseSlot.set(nullptr);
  traceDatabaseSlot.set(nullptr);
}

TEST(BaseBLTest, CommonSerialNumberJoinsTerminalMinutesAndSeconds) {
  // Terminal ids whose hash part is 0 and 99.
  std::string zero, ninetyNine;
  // Tries "T0", "T1" and so on until it has one id hashing to 0 and one hashing to 99.
  for (int i = 0; zero.empty() || ninetyNine.empty(); ++i) {
    const std::string id = "T" + std::to_string(i);
    if (zero.empty() && BaseBL::terminalHash(id) == 0) zero = id;
    if (ninetyNine.empty() && BaseBL::terminalHash(id) == 99) ninetyNine = id;
  }
  const LocalDateTime day(sys_days(2026y / 12 / 14).time_since_epoch());
  // Hash 0 at 13:00:00 gives mmss 0000, so (0 × 10000 + 0) × 1000 + 101 = 101; the hour plays no
  // part.
  EXPECT_EQ(BaseBL::commonSerialNumber(zero, day + 13h), 101);
  // Milliseconds are dropped: 13:59:59.999 gives mmss 5959.
  EXPECT_EQ(BaseBL::commonSerialNumber(ninetyNine, day + 13h + 59min + 59s + 999ms),
            (990000 + 5959) * 1000LL + 101);
  const int t = BaseBL::terminalHash("TRM-37");
  EXPECT_EQ(BaseBL::commonSerialNumber("TRM-37", day + 12h + 5min + 9s),
            (t * 10000LL + 509) * 1000 + 101);
  EXPECT_EQ(BaseBL::terminalHash("TRM-37"), t);  // stable

  TestClock clock(day + 8h + 7min + 6s);
  ScopedClock scoped(clock);
  currentStoreTerminalId = zero;
  // With the test clock at 08:07:06 and a terminal hashing to 0, the result is (0 + 706) × 1000 +
  // 101 = 706101.
  EXPECT_EQ(BaseBL::getCommonSerialNumber(), 706101);
  currentStoreTerminalId.clear();
}

TEST(BaseBLTest, OperationTypes) {
  EXPECT_EQ(BaseBL_OPR_TP_CD::getType("0"), &BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL);
  EXPECT_EQ(BaseBL_OPR_TP_CD::getType("0")->getCode(), "0");
  EXPECT_EQ(BaseBL_OPR_TP_CD::getType("1")->getCode(), "1");
  EXPECT_EQ(BaseBL_OPR_TP_CD::getType("2"), nullptr);
  EXPECT_EQ(BaseBL_OPR_TP_CD::getType(""), nullptr);
}

TEST(BaseBLTest, TermMapsMustBeLoadedBeforeUse) {
  // Cleared first because the maps are process-wide and another test may have set them.
  BaseBL::clearTermMaps();
  EXPECT_THROW(BaseBL::lang(), std::logic_error);
  EXPECT_THROW(BaseBL::receiptLang(), std::logic_error);
  BaseBL::setLang({{6446, "Qty"}});
  EXPECT_EQ(BaseBL::lang().at(6446), "Qty");
  BaseBL::clearTermMaps();
}

}  // namespace
}  // namespace pelmo
