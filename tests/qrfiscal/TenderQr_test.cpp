// Bank QR payments through the tender domain against the bank simulator: a paid bill is
// recorded as the order's payment, a rejected one records nothing, and a void refunds at the
// bank before the negated row is written.
#include <gtest/gtest.h>

#include "HalykSim.h"
#include "payment/halyk/HalykQr.h"
#include "tender/testing/TenderWorld.h"

namespace qrfiscal {
namespace {

using pelmo::halyk::HalykQr;
using restsim::HalykSim;

// sim_ is a member, so it is constructed before this body runs and its URLs can be given to the
// method. The options go to the shared HalykQr instance on the engine thread: 1 ms polls and 2000
// ms http values.
class TenderQrTest : public pelmo::testing::TenderWorld {
 protected:
  TenderQrTest() {
    method("PM-BANKQR", "KZB203", "Bank QR",
           {{"AUTH_URL", sim_.authUrl()},
            {"QR_URL", sim_.qrUrl()},
            {"CLIENT_ID", HalykSim::kClientId},
            {"CLIENT_SECRET", HalykSim::kClientSecret},
            {"TID", "TID-1"}});
    pelmo::testing::onEngine([] {
      HalykQr::Options options;
      options.pollPause = std::chrono::milliseconds(1);
      options.http = {std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)};
      HalykQr::instance().setOptions(options);
    });
  }

  HalykSim sim_;
};

TEST_F(TenderQrTest, APaidBillIsRecordedAndAVoidRefundsItAtTheBank) {
  // With this flag set, the void must not query a back office, as the last check asserts.
  pelmo::BuildConfig::IS_ZUVRA = true;
  sim_.setStatusSequence({HalykSim::status("new"), HalykSim::paid(11000)});
  pelmo::OrderCheck check = order({"TI"});
  const pelmo::testing::Answer paid = pay(check, "PM-BANKQR", 11000);
  ASSERT_EQ(paid.code, 200) << paid.message;
  ASSERT_TRUE(paid.content.contains("salesId"));
  EXPECT_EQ(paid.content["approvalNo"], "5001");
  std::vector<Payment> recorded;
  for (const Payment& row : allPayments())
    if (row.paymentMethodCode == "PM-BANKQR") recorded.push_back(row);
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.front().paymentSectionCode, "KZB203");

  // The refund opens a new bill at the sim, which walks the status sequence from its start, so the
  // sequence is set again.
  sim_.setStatusSequence({HalykSim::status("new"), HalykSim::paid(11000)});
  const pelmo::testing::Answer voided =
      call("tender.cancelPayment", {{"receiptNo", paid.content["receiptNo"]}, {"amount", 11000}});
  EXPECT_EQ(voided.code, 200) << voided.message;
  EXPECT_TRUE(voidQueries.empty()) << "the kiosk brand asks no back office";
}

TEST_F(TenderQrTest, ARejectedBillRecordsNothing) {
  sim_.setStatusSequence({HalykSim::status("new"), HalykSim::status("rejected")});
  const std::size_t before = allPayments().size();
  const pelmo::testing::Answer answer = pay(order({"TI"}), "PM-BANKQR", 11000);
  // Any code outside 2xx counts as a failure. The row count shows that nothing was recorded.
  EXPECT_NE(answer.code / 100, 2) << answer.message;
  EXPECT_EQ(allPayments().size(), before);
}

}  // namespace
}  // namespace qrfiscal
