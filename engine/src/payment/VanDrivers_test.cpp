/*
 * Runs one card approval end to end through the in-process platform, using the drivers the engine
 * registers at start-up. It checks the reply, the first event, the frame sent to the terminal
 * simulator, the exchange-log rows and the approval-master rows. At the end it clears both driver
 * registrations and puts back the platform that was installed before.
 */
#include "payment/VanDrivers.h"

#include <gtest/gtest.h>

#include "Database/Dao/ApprovalMasterDao.h"
#include "payment/testing/PaymentWorld.h"
#include "pelmo/PelmoPayApiPluginWindows.h"

namespace pelmo::payment {
namespace {

using testing::onEngine;
using testing::PaymentWorld;

using testing::frame;

// A card approval through the in-process platform with the drivers the engine registers at
// start-up: the bridge, the platform's transaction and approval rows, the card-terminal
// driver and the link library against the terminal simulator.
TEST(VanDriversTest, CardApprovalRunsThroughTheInProcessPlatform) {
  constexpr const char* kCard = "9490121234567890";
  PaymentWorld world;
  // The previous platform is kept here so the test can restore it at the end, and registration
  // runs on the engine thread.
  auto previous = onEngine([] {
    auto old = PelmoPayApiPlatform::instance();
    PelmoPayApiPluginWindows::registerWith();
    VanDrivers::registerWithPlatform();
    return old;
  });
  // The cast fails, and the next assertion stops the test, unless registerWith installed this
  // plugin as the platform.
  auto plugin = onEngine([] {
    return std::dynamic_pointer_cast<PelmoPayApiPluginWindows>(PelmoPayApiPlatform::instance());
  });
  ASSERT_TRUE(plugin);

  IntentContentRequest content;
  content.appr_type = "PM-CARD";
  content.tran_type = "T";
  content.total_amount = IntentContentRequest::amountText(1000);
  content.price = IntentContentRequest::amountText(909);
  content.tax = IntentContentRequest::amountText(91);
  content.tip = IntentContentRequest::amountText(0);
  content.tax_exempt = IntentContentRequest::amountText(0);
  content.currency = "KR";
  // The simulator is scripted before the intent is sent, so its replies are ready when the driver
  // asks; kCard is the card number it reports.
  world.sim.QueueScript(std::string("set:0091=") + kCard + " ack reply read dle hold");
  const Json reply = testing::answerOf([&] {
    return ExtSend::instance().sendTransactionIntent("payment/approve", "ORDER-1", content);
  });

  ASSERT_EQ(reply["code"], 200) << reply.dump();
  EXPECT_EQ(reply["response"]["appro_no"], "30012345");
  EXPECT_EQ(reply["response"]["appro_date"].get<std::string>().size(), 14u);
  const auto events = world.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0]["type"], "showPage");
  EXPECT_EQ(events[0]["method"], "KRB209");

  // Exactly one exchange reached the simulator, and its request frame is compared byte for byte.
  const auto sessions = world.sessions(1);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].request, frame("^0101|01|1000|||00|||2||$"));

  const std::string tranNo = reply["tranNo"].get<std::string>();
  const auto srRows = world.srRows();
  // One begin row (srType 0) and one end row (srType 1), both under the reply's tranNo.
  ASSERT_EQ(srRows.size(), 2u);
  EXPECT_EQ(srRows[0].srType, "0");
  EXPECT_EQ(srRows[1].srType, "1");
  for (const auto& row : srRows) {
    EXPECT_EQ(row.approvalTransactionNumber, tranNo);
    EXPECT_TRUE(row.logData->starts_with("[Vestran][Approve]")) << *row.logData;
    // The reported card number must not appear in either log row.
    EXPECT_EQ(row.logData->find(kCard), std::string::npos) << *row.logData;
  }

  const auto masters =
      onEngine([&] { return world.world->db().approvalMasterDao().findNotSynced(); });
  // The begin master row has status 00 and the end row 10; only the end row carries the stored VAN
  // reply.
  ASSERT_EQ(masters.size(), 2u);
  EXPECT_EQ(masters[0].status, "00");
  EXPECT_EQ(masters[1].status, "10");
  for (const auto& row : masters) EXPECT_EQ(row.approvalTransactionNumber, tranNo);
  ASSERT_TRUE(masters[1].resVan);
  const Json van = Json::parse(*masters[1].resVan);
  EXPECT_EQ(van["vanCode"], "KRB209");
  EXPECT_EQ(van["appNo"], "30012345");
  EXPECT_EQ(van["totalAmount"], 1000);
  EXPECT_EQ(masters[1].resVan->find(kCard), std::string::npos) << *masters[1].resVan;
  // Once the approval completes, the plugin no longer holds a running transaction.
  EXPECT_FALSE(onEngine([&] { return plugin->tranNo().has_value(); }));

  // Empty factories unregister both drivers, so later tests see no driver left from this one.
  onEngine([&] {
    PelmoPayApiPluginWindows::registerDriver(ReqVestranPtrm::kVanCode, {});
    PelmoPayApiPluginWindows::registerDriver(ReqDummy::kVanCode, {});
    PelmoPayApiPlatform::setInstance(previous);
  });
}

}  // namespace
}  // namespace pelmo::payment
