// A card payment from the cart controller through the real engine: the basket is saved as an
// order, the card is approved on the terminal simulator while the controller answers the
// engine's "PAY" events, and the sale lands in the POS database.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "order/Order.h"
#include "pelmo/FacadeTesting.h"
#include "tender/testing/TenderWorld.h"

#include "boxes/LocalBoxClient.h"
#include "controllers/AdminController.h"
#include "controllers/CartController.h"
#include "controllers/SoundController.h"
#include "di/AppServices.h"
#include "engine/EngineBridge.h"
#include "intl/AppIntl.h"
#include "nav/NavigationService.h"
#include "platform/AppTimers.h"
#include "platform/PlatformInfo.h"
#include "store/Middlewares.h"
#include "testing/TestPeers.h"

namespace {

using namespace pelmo::testing;
using namespace std::chrono_literals;

class PayEndToEnd : public TenderWorld {
 protected:
  PayEndToEnd() {
    pelmo::BuildConfig::IS_ZUVRA = true;
    useInProcessPlatform();
    kiosk::AppLayout::setHorizontalLayout(true);

    kiosk::Container::global().reset();
    kiosk::registerAppServices(*store, bridge);
    navigation->registerContext(&router);
    kiosk::Container::global().put<kiosk::NavigationService>(navigation);
    kiosk::Container::global().put<kiosk::AppTimers>(timers);
    admin->defaultPaymentMethod = kiosk::TenderListPaymentMethodsRes{"PM-CARD", "Card", "CARD", "Card", pelmo::Json::object()};
    admin->isPointOn = false;
    kiosk::Container::global().put<kiosk::AdminController>(admin);
    kiosk::Container::global().put<kiosk::SoundController>(sound);
    kiosk::LocalBoxClient::init(boxes.path());
    kiosk::AppIntl::loadNow(QStringLiteral("ko"));
  }
  ~PayEndToEnd() override {
    // The after-payment wait sleeps on the manual clock; ended and woken, it lets go of the
    // clock, which a suspended wait would otherwise keep alive past the test.
    if (kiosk::Container::global().isMade<kiosk::CartController>()) {
      kiosk::CartController::to().endAfterPayment();
      EXPECT_TRUE(until([&] { return timers->waiting() == 0; }));
    }
    kiosk::Container::global().reset();
    kiosk::LocalBoxClient::close();
  }

  // Runs the Qt loop until the predicate holds (30 s of real time at most), moving the app's
  // clock on while something waits on it unless told to keep it: after the approval the
  // clock is the customer's, and moving it on would let them walk away from the dialogs.
  template <class Predicate>
  bool until(Predicate done, bool moveClock = true) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 30000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (moveClock && timers->waiting() > 0) timers->advance(100ms);
    }
    return true;
  }

  ScopedDomain orders{"order", std::make_shared<pelmo::order::Order>()};
  QTemporaryDir boxes;
  kiosk::EngineBridge bridge{[] {}};
  std::unique_ptr<kiosk::Store> store = kiosk::makeAppStore(bridge);
  kiosk::AppRouter router{kiosk::AppRouter::appRoutes(
      std::make_shared<kiosk::AdminAccess>([] { return QString(); }))};
  std::shared_ptr<kiosk::NavigationService> navigation = std::make_shared<kiosk::NavigationService>();
  std::shared_ptr<kiosk::ManualTimers> timers = std::make_shared<kiosk::ManualTimers>();
  std::shared_ptr<kiosk::AdminController> admin = std::make_shared<kiosk::AdminController>();
  std::shared_ptr<kiosk::testing::RecordingAudioPlayer> player =
      std::make_shared<kiosk::testing::RecordingAudioPlayer>();
  std::shared_ptr<kiosk::SoundController> sound =
      std::make_shared<kiosk::SoundController>(player, *admin);
};

TEST_F(PayEndToEnd, ABasketPaidByCardLeavesOneSaleAndOneApprovalOnTheTerminal) {
  kiosk::CartController& cart = kiosk::CartController::to();
  const pelmo::Json entry = {{"menuId", "m-TI"}, {"menuGroupId", "G1"}, {"sno", 1},
                             {"item", {{"itemId", "TI"}, {"groupId", "G1"}, {"name", "TI"}, {"price", 11000}}}};
  kiosk::ItemMd line = kiosk::ItemMd::fromJson(entry).copy();
  line.incrementQty(1, true);
  line.incrementQty(1);
  cart.addItemToBasket(line, line.qty, std::nullopt, true);
  ASSERT_EQ(cart.basketTotalPrice(), 22000);
  router.openPopup(QStringLiteral("PopUpOrder"));
  approveNextCard();

  QStringList statuses;
  bool done = false;
  auto run = [&]() -> QCoro::Task<> {
    co_await cart.pay(&router, [&](const QString& status) { statuses << status; });
    done = true;
  };
  auto paying = run();
  ASSERT_TRUE(until([&] { return done; }));
  // The user info is sent without waiting: let its answer arrive before looking.
  ASSERT_TRUE(until([&] { return bridge.inFlight() == 0; }, false));
  for (int round = 0; round < 10; ++round) QCoreApplication::processEvents();

  EXPECT_EQ(statuses, QStringList({"pending"}));
  EXPECT_EQ(player->played, QStringList({"sounds/ko/2_insert_card.mp3"}));
  EXPECT_TRUE(cart.basket().isEmpty());
  ASSERT_FALSE(cart.receiptNo().isEmpty());
  ASSERT_FALSE(cart.salesId().isEmpty());
  QStringList popups;
  for (const auto& open : router.entries()) {
    if (open.kind == kiosk::AppRouter::Kind::Popup) popups << open.component;
  }
  EXPECT_EQ(popups, QStringList({"PopUpOrderReceipt"}));

  const std::vector<Payment> stored = allPayments();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].receiptNumber.value_or(""), cart.receiptNo().toStdString());
  const auto sale = saleById(cart.salesId().toStdString());
  ASSERT_TRUE(sale.has_value()) << "the sale is in the POS database";
  EXPECT_EQ(payments().sessions(1).size(), 1u) << "exactly one approval on the terminal";
}

}  // namespace
