// The pay flow on the scripted engine and the manual clock: one test per transition of
// the flow, the after-payment dialogs with their callbacks, double taps and the countdown.
#include <gtest/gtest.h>

#include "controllers/CartController.h"
#include "controllers/TimerController.h"
#include "nav/PopupAction.h"
#include "testing/CartFixture.h"

namespace kiosk {
namespace {

using namespace kiosk::testing;
using namespace std::chrono_literals;

// The flow must keep this popup when a pay stops or fails and pop it on approval.
constexpr const char* kOrderPopup = "PopUpOrder";

// The app with a basket of two lines and the order popup open, ready to pay.
class PayRig {
 public:
  // The engine answers are scripted so that each call of the default pay succeeds. Points are off
  // unless a case turns them on.
  PayRig() {
    cart.setMenu({CartFixture::entry("latte", 4500), CartFixture::entry("tea", 4000)});
    // Two latte lines at 4500 plus option A at 500 make 5000 each.
    controller.addItemToBasket(CartFixture::line("latte", 4500, {{"A", 500}}, 2), 2, std::nullopt, true);
    controller.addItemToBasket(CartFixture::line("tea", 4000), 1, std::nullopt, true);
    // basket total: 2 × 5000 + 4000
    app().engine.answer("order.saveOrder", ok({{"orderId", "O1"}, {"balance", 14000}}));
    // The approval tests read these receipt and sales ids back from the controller.
    app().engine.answer("tender.approvePayment", ok({{"receiptNo", "R-77"}, {"salesId", "S-9"}}));
    app().engine.answer("tender.processPayment", ok());
    app().engine.answer("tender.setPaymentUserInfo", ok());
    AdminController::to().isPointOn = false;
    app().router.openPopup(kOrderPopup, {}, true);
  }

  AppFixture& app() { return cart.app; }

  // Starts `pay` without waiting for it; `done` tells when it ended.
  void startPay() {
    // The task is kept for the rig's lifetime; a later call replaces it, and the table tests reset
    // `done` before each call.
    running_ = run();
  }
  QCoro::Task<> run() {
    // Every status the flow reports is collected in order; `done` flips only after `pay` returns.
    co_await controller.pay(&app().router, [this](const QString& status) { statuses << status; });
    done = true;
  }
  // Runs the loop without moving the clock.
  static void pump() {
    // Twenty rounds let chained queued events and coroutine resumptions run while the manual clock
    // stays put, so no timer fires.
    for (int round = 0; round < 20; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  void advance(std::chrono::milliseconds by) {
    app().timers->advance(by);
    pump();
  }
  // Pay up to the approval, which the engine holds until `finishApproval`.
  void payUntilApproving() {
    // With the approval held, the flow stays in Approving, where PAY events are answered.
    app().engine.holdAnswersOf("tender.approvePayment");
    startPay();
    app().settle(400ms);
    ASSERT_EQ(controller.payState(), CartController::PayState::Approving);
  }
  void finishApproval() {
    // Releases every held answer and requires the pay to have ended.
    app().engine.releaseAnswers();
    app().settle();
    ASSERT_TRUE(done);
  }

  CartFixture cart;
  CartController& controller = CartController::to();
  QStringList statuses;
  bool done = false;

 private:
  // Holds the task started by `startPay`.
  std::optional<QCoro::Task<>> running_;
};

// Mixes the rig into a gtest fixture so test bodies use its members directly.
class CartPayTest : public ::testing::Test, public PayRig {};

// 1 idle → saving → 3 approving: the loading popup shows while saving and is gone when the
// approval starts; the save carries the cart lines in basket order.
TEST_F(CartPayTest, SavingSendsTheCartLinesInBasketOrderUnderTheLoadingPopup) {
  // Holding the save freezes the flow in Saving for the checks below.
  app().engine.holdAnswersOf("order.saveOrder");
  // Taken before paying, as the expected items of the save request.
  const pelmo::Json lines = cartLines(controller.basket());
  startPay();
  pump();
  EXPECT_EQ(controller.payState(), CartController::PayState::Saving);
  EXPECT_TRUE(controller.isPaying());
  // The loading popup is stacked over the order popup while saving.
  EXPECT_EQ(app().popups(), QStringList({kOrderPopup, "LoadingPopup"}));
  ASSERT_TRUE(app().paramsOf("order.saveOrder"));
  EXPECT_EQ(*app().paramsOf("order.saveOrder"), pelmo::Json({{"items", lines}}));
  // The first line's option travels inside that line's entry.
  EXPECT_EQ((*app().paramsOf("order.saveOrder"))["items"][0]["option"][0]["itemId"], "A");
  // No approval may start before the save answers.
  EXPECT_EQ(app().count("tender.approvePayment"), 0);

  // Releases the save and holds the next call, so Approving can be observed.
  app().engine.releaseAnswers();
  app().engine.holdAnswersOf("tender.approvePayment");
  app().settle(400ms);
  EXPECT_EQ(controller.payState(), CartController::PayState::Approving);
  // The loading popup is already closed once approval starts.
  EXPECT_EQ(app().popups(), QStringList({kOrderPopup}));
  // The amount is the saved balance as a number, the method code is null and the currency is
  // fixed.
  EXPECT_EQ(*app().paramsOf("tender.approvePayment"),
            pelmo::Json({{"orderId", "O1"}, {"paymentMethodCode", nullptr}, {"amount", 14000.0}, {"currency", "KR"}}));
}

// 2 saving → stopped (and 7 → idle): no subscription, no approval, basket kept.
TEST_F(CartPayTest, AFailedSaveOrABalanceUnlikeTheBasketStopsAfterTheLoadingPopupClosed) {
  // One case for each way the save can stop the flow, plus one that must pass.
  struct Case {
    const char* name;
    std::function<void(ScriptedEngine&)> script;
    bool approves;
  };
  // The last two balance cases mark the edge: 13999 is refused, while a fraction short of 14000
  // approves.
  const std::vector<Case> cases = {
      {"engine failure", [](ScriptedEngine& e) { e.replace("order.saveOrder", failure(500, "No open shift")); }, false},
      {"thrown call (700)", [](ScriptedEngine& e) { e.fail("order.saveOrder", "link down"); }, false},
      {"no orderId", [](ScriptedEngine& e) { e.replace("order.saveOrder", ok({{"balance", 14000}})); }, false},
      {"orderId not a text", [](ScriptedEngine& e) { e.replace("order.saveOrder", ok({{"orderId", 5}, {"balance", 14000}})); }, false},
      {"balance a text", [](ScriptedEngine& e) { e.replace("order.saveOrder", ok({{"orderId", "O1"}, {"balance", "14000"}})); }, false},
      {"balance 500 more", [](ScriptedEngine& e) { e.replace("order.saveOrder", ok({{"orderId", "O1"}, {"balance", 14500}})); }, false},
      {"balance 1 less", [](ScriptedEngine& e) { e.replace("order.saveOrder", ok({{"orderId", "O1"}, {"balance", 13999}})); }, false},
      {"same whole won", [](ScriptedEngine& e) { e.replace("order.saveOrder", ok({{"orderId", "O1"}, {"balance", 13999.9999999}})); }, true},
  };
  // All cases run on the same app in turn, so each takes its own baselines and resets `done` and
  // the statuses.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedEngine& engine = app().engine;
    c.script(engine);
    const QString before = cart.describe();
    const int approvals = app().count("tender.approvePayment");
    done = false;
    statuses.clear();
    startPay();
    app().settle();
    ASSERT_TRUE(done);
    // Counted as a difference, because the approving case adds to the shared count.
    EXPECT_EQ(app().count("tender.approvePayment") - approvals, c.approves ? 1 : 0);
    // Only the stopped cases check what a stop leaves behind.
    if (c.approves) continue;
    EXPECT_EQ(app().popups(), QStringList({kOrderPopup})) << "loading popup closed, order popup kept";
    EXPECT_EQ(cart.describe(), before);
    EXPECT_FALSE(controller.isPaying());
    EXPECT_TRUE(statuses.isEmpty());
    const int processed = app().count("tender.processPayment");
    // A PAY event after a stop must not reach the terminal, which shows that the stopped flow
    // never subscribed.
    engine.sendEvent("PAY", {{"type", "showPage"}, {"amount", 1}});
    app().settle();
    EXPECT_EQ(app().count("tender.processPayment"), processed) << "no PAY subscription";
  }
}

// 4 approving → pending: each "showPage" gives "pending", the prompt, and one
// "tender.processPayment" a second later with the event's values as they came.
TEST_F(CartPayTest, EachShowPageAnswersTheTerminalOneSecondAfterThePrompt) {
  // One pay stays in Approving for all cases, so each case takes baselines.
  payUntilApproving();
  struct Case {
    const char* name;
    pelmo::Json event;
    std::optional<pelmo::Json> sent;  // none: nothing happens
  };
  // The second case shows that only the five known fields are forwarded: `extra` is dropped, an
  // absent field stays absent and a null one is sent as null.
  const std::vector<Case> cases = {
      {"all five", {{"type", "showPage"}, {"amount", 14000}, {"price", 12727}, {"taxExempt", 0}, {"tax", 1273}, {"cancel", false}},
       pelmo::Json({{"amount", 14000}, {"price", 12727}, {"taxExempt", 0}, {"tax", 1273}, {"cancel", false}})},
      {"absent stays absent, null stays null", {{"type", "showPage"}, {"amount", 14000.5}, {"tax", nullptr}, {"extra", 1}},
       pelmo::Json({{"amount", 14000.5}, {"tax", nullptr}})},
      {"showPopup", {{"type", "showPopup"}, {"message", "Insert card"}}, std::nullopt},
      {"closePopup", {{"type", "closePopup"}}, std::nullopt},
      {"unknown type", {{"type", "dance"}}, std::nullopt},
      {"no type", {{"amount", 1}}, std::nullopt},
      {"not a map", "showPage", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Baselines, since the cases share one pay and their effects add up.
    const int sent = app().count("tender.processPayment");
    const int prompts = static_cast<int>(cart.player->played.size());
    const qsizetype seen = statuses.size();
    app().engine.sendEvent("PAY", c.event);
    // Nothing goes to the terminal before the clock moves.
    pump();
    EXPECT_EQ(app().count("tender.processPayment"), sent);
    if (!c.sent) {
      // Anything other than a map with type showPage changes nothing, even after two seconds.
      advance(2000ms);
      EXPECT_EQ(app().count("tender.processPayment"), sent);
      EXPECT_EQ(statuses.size(), seen);
      EXPECT_EQ(static_cast<int>(cart.player->played.size()), prompts);
      continue;
    }
    EXPECT_EQ(statuses.mid(seen), QStringList({"pending"}));
    EXPECT_EQ(controller.payStatus(), "pending");
    EXPECT_EQ(controller.payState(), CartController::PayState::Pending);
    // Exactly one prompt per showPage.
    ASSERT_EQ(static_cast<int>(cart.player->played.size()), prompts + 1);
    EXPECT_EQ(cart.player->played.last(), "sounds/ko/2_insert_card.mp3");
    // The answer is due at exactly 1000 ms: at 999 ms it is too early, and one more millisecond
    // sends it.
    advance(999ms);
    EXPECT_EQ(app().count("tender.processPayment"), sent);
    advance(1ms);
    ASSERT_EQ(app().count("tender.processPayment"), sent + 1);
    // Index `sent` picks the request this case caused.
    EXPECT_EQ(*app().paramsOf("tender.processPayment", sent), *c.sent);
    // No repeat afterwards.
    advance(3000ms);
    EXPECT_EQ(app().count("tender.processPayment"), sent + 1) << "exactly one";
  }
  // Ends the held approval so the pay completes.
  finishApproval();
}

TEST_F(CartPayTest, AFailedInsertCardPromptIsLoggedAndTheTerminalStillAnswered) {
  payUntilApproving();
  // The next prompt fails; the error log is enabled so the failure can be counted.
  cart.player->failNext = true;
  AppLog::setEnabled(true);
  const int errors = app().errorLines();
  app().engine.sendEvent("PAY", {{"type", "showPage"}, {"amount", 14000}});
  pump();
  EXPECT_EQ(app().errorLines(), errors + 1);
  // The failed prompt does not stop the answer one second later.
  advance(1000ms);
  EXPECT_EQ(app().count("tender.processPayment"), 1);
  finishApproval();
}

// 5 → approved: the order popup goes, the basket empties, the sale is kept and the
// after-payment dialog opens by the points switch and the layout; each callback sends the
// user info as its path says.
TEST(CartAfterPaymentTest, AnApprovalOpensTheAfterPaymentDialogAndItsCallbacksSendTheUserInfo) {
  // Each case is one combination of the points switch and the layout, with the callback to run on
  // the first after-payment dialog.
  struct Case {
    const char* name;
    bool pointOn, horizontal;
    const char* answer;  // "confirm", "skip" or "" (no points popup)
    QStringList dialogs;  // after the approval
    QStringList after;    // after the answer
    std::optional<std::string> phoneSent;
    std::optional<QString> phoneKept;
    bool waits;  // the popup changes only once the user info is answered
  };
  // `waits` is true only for confirm, which sends a phone number; skip changes the popup at once.
  const std::vector<Case> cases = {
      {"no points, horizontal", false, true, "", {"PopUpOrderReceipt"}, {}, std::nullopt, std::nullopt, false},
      {"no points, vertical", false, false, "", {"PopUpk21vOrderReceipt"}, {}, std::nullopt, std::nullopt, false},
      {"horizontal confirm", true, true, "confirm", {"PopUpOrderPoint"}, {"PopUpOrderNotice"}, "01012345678", std::nullopt, true},
      {"horizontal skip", true, true, "skip", {"PopUpOrderPoint"}, {"PopUpOrderNotice"}, std::nullopt, std::nullopt, false},
      {"vertical confirm", true, false, "confirm", {"PopUpk21vOrderPointNotice"}, {"PopUpChecked"}, "01012345678", QString("01012345678"), true},
      {"vertical skip", true, false, "skip", {"PopUpk21vOrderPointNotice"}, {"PopUpk21vOrderReceipt"}, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, since each approval empties the basket.
    PayRig fresh;  // a new app per case
    // The cart route goes beneath the popups before the order popup is reopened.
    fresh.app().router.replace("CartRouteWrapper");
    fresh.app().router.openPopup(kOrderPopup, {}, true);
    AppLayout::setHorizontalLayout(c.horizontal);
    AdminController::to().isPointOn = c.pointOn;
    fresh.controller.setIsTakeout(false);
    // A preset number shows whether the callback overwrites it.
    fresh.controller.setPhoneNum(QStringLiteral("0109999"));
    fresh.startPay();
    fresh.app().settle();
    ASSERT_TRUE(fresh.done);
    EXPECT_TRUE(fresh.controller.basket().isEmpty());
    EXPECT_EQ(fresh.controller.receiptNo(), "R-77");
    EXPECT_EQ(fresh.controller.salesId(), "S-9");
    EXPECT_EQ(fresh.app().popups(), c.dialogs) << "the order popup was popped";
    // No popup opened after payment may be dismissible.
    for (const auto& entry : fresh.app().router.entries()) {
      if (entry.kind == AppRouter::Kind::Popup) EXPECT_FALSE(entry.dismissible);
    }
    // Without points, the user info is sent at once, with no phone number.
    if (std::string(c.answer).empty()) {
      ASSERT_EQ(fresh.app().count("tender.setPaymentUserInfo"), 1);
      EXPECT_EQ(*fresh.app().paramsOf("tender.setPaymentUserInfo"),
                pelmo::Json({{"isPacking", false}, {"salesId", "S-9"}}));
      continue;
    }
    // With points, nothing is sent until the customer answers.
    EXPECT_EQ(fresh.app().count("tender.setPaymentUserInfo"), 0);
    const QVariantMap props = fresh.app().router.entries().back().props;
    // The top popup carries a PopupAction prop under the answer's name.
    auto* action = qobject_cast<PopupAction*>(props.value(QString::fromUtf8(c.answer)).value<QObject*>());
    ASSERT_NE(action, nullptr);
    // Holding the user-info answer shows whether the popup waits for it.
    fresh.app().engine.holdAnswersOf("tender.setPaymentUserInfo");
    action->run(QStringLiteral("01012345678"));
    // The second call stands for a double tap and must send nothing more.
    action->run(QStringLiteral("01012345678"));  // a double tap
    PayRig::pump();
    EXPECT_EQ(fresh.app().popups(), c.waits ? c.dialogs : c.after);
    fresh.app().engine.releaseAnswers();
    fresh.app().settle();
    EXPECT_EQ(fresh.app().popups(), c.after);
    ASSERT_EQ(fresh.app().count("tender.setPaymentUserInfo"), 1) << "the second tap does nothing";
    pelmo::Json expected = {{"isPacking", false}, {"salesId", "S-9"}};
    // Only confirm adds the typed number.
    if (c.phoneSent) expected["userPhoneNo"] = *c.phoneSent;
    EXPECT_EQ(*fresh.app().paramsOf("tender.setPaymentUserInfo"), expected);
    // The horizontal flow leaves the stored number alone; in the vertical flow, confirm stores the
    // typed number and skip leaves none.
    if (c.horizontal) {
      EXPECT_EQ(fresh.controller.phoneNum(), std::optional<QString>("0109999")) << "kept as it was";
    } else {
      EXPECT_EQ(fresh.controller.phoneNum(), c.phoneKept);
    }
  }
}

// 6 → failed: status "fail", basket and order popup kept, the next pay may start.
TEST_F(CartPayTest, AFailedApprovalReportsFailAndKeepsTheBasket) {
  // The approval fails, so the flow must keep everything as it was and report fail once.
  app().engine.replace("tender.approvePayment", failure(500, "Declined"));
  const QString before = cart.describe();
  startPay();
  app().settle();
  ASSERT_TRUE(done);
  EXPECT_EQ(statuses, QStringList({"fail"}));
  EXPECT_EQ(controller.payStatus(), "fail");
  EXPECT_EQ(cart.describe(), before);
  EXPECT_EQ(app().popups(), QStringList({kOrderPopup}));
  EXPECT_FALSE(controller.isPaying());
  // No receipt number is taken from a failed approval.
  EXPECT_EQ(controller.receiptNo(), "");
  EXPECT_EQ(app().count("tender.setPaymentUserInfo"), 0);
}

TEST_F(CartPayTest, ABurstOfTenPaysGivesOneSaveOneApprovalAndOneTerminalRequest) {
  // Holding the approval keeps the pay running across the later taps.
  app().engine.holdAnswersOf("tender.approvePayment");
  // The first tap starts the pay; the other nine, and the awaited call from `startPay`, arrive
  // while paying and are ignored.
  for (int tap = 0; tap < 10; ++tap) controller.pay();
  startPay();
  EXPECT_TRUE(controller.isPaying());
  app().settle(400ms);
  // Ten more taps during the approval.
  for (int tap = 0; tap < 10; ++tap) controller.pay();
  // One showPage during the burst; the 1500 ms settle passes its one-second delay.
  app().engine.sendEvent("PAY", {{"type", "showPage"}, {"amount", 14000}});
  app().settle(1500ms);
  app().engine.releaseAnswers();
  app().settle();
  EXPECT_TRUE(done) << "the ignored call completes at once";
  // Exactly one of each request despite twenty-one calls.
  EXPECT_EQ(app().count("order.saveOrder"), 1);
  EXPECT_EQ(app().count("tender.approvePayment"), 1);
  EXPECT_EQ(app().count("tender.processPayment"), 1);
  EXPECT_FALSE(controller.isPaying());
}

TEST(CartAfterPaymentTest, TheCountdownStopsForThePaymentAndRunsAgainOnlyWhenItEndsWithoutApproval) {
  // Each case pairs a way the pay ends with whether the inactivity countdown should run
  // afterwards.
  struct Case {
    const char* name;
    pelmo::Json approval;
    bool runsAfter;
  };
  // A null approval marks the stopped case, which fails the save instead.
  const std::vector<Case> cases = {{"failed", failure(500, "Declined"), true},
                                   {"stopped", pelmo::Json(), true},
                                   {"approved", ok({{"receiptNo", "R"}, {"salesId", "S"}}), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PayRig fresh;
    // A 30 s return time, so 27 s remain three seconds later.
    AdminController::to().returnTime = 30;
    TimerController& timer = TimerController::to();
    fresh.advance(3000ms);
    ASSERT_EQ(timer.remainingSeconds(), 27);
    if (c.approval.is_null()) {
      fresh.app().engine.replace("order.saveOrder", failure(500, "No open shift"));
    } else {
      fresh.app().engine.replace("tender.approvePayment", c.approval);
    }
    // Holding the save keeps the pay running while the countdown is probed.
    fresh.app().engine.holdAnswersOf("order.saveOrder");
    fresh.startPay();
    fresh.pump();
    EXPECT_FALSE(timer.isRunning()) << "pay stops the countdown";
    // Stands for a touch during payment.
    timer.resetTimer();  // a touch in the payment view
    EXPECT_FALSE(timer.isRunning()) << "releases do not restart it while paying";
    // A minute passes with the pay still running.
    fresh.advance(60000ms);
    EXPECT_EQ(timer.remainingSeconds(), 27) << "never counted down during the payment";
    fresh.app().engine.releaseAnswers();
    // After the release the pay ends; a failed or stopped pay restarts the countdown, and an
    // approval does not.
    fresh.app().settle(300ms);
    ASSERT_TRUE(fresh.done);
    EXPECT_EQ(timer.isRunning(), c.runsAfter);
    fresh.advance(1000ms);
    // One second after a restart from the full 30 s leaves 29.
    if (c.runsAfter) EXPECT_EQ(timer.remainingSeconds(), 29) << "from the full return time";
  }
}

}  // namespace
}  // namespace kiosk
