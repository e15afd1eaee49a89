// The 10-inch screens offscreen at their design size on a scripted engine and the test
// clock: home, cart page (categories, grid, basket column), item popup, login with its
// keyboard, and the pay flow from the order review to the order-completed popup.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QTest>

#include "HorizontalParts.h"
#include "ScreenCheck.h"
#include "controllers/CartController.h"
#include "controllers/LoginController.h"
#include "controllers/TimerController.h"
#include "intl/AppIntl.h"
#include "platform/PlatformInfo.h"
#include "testing/HorizontalFixture.h"
#include "testing/KioskHarness.h"

namespace kiosk {

namespace {

using testing::KioskHarness;
namespace fixture = testing::horizontal;

class HorizontalScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
    HorizontalParts::setMotion(false);
  }
  void TearDown() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }

  // Starts the root view and opens a route with the given settings and menu.
  bool open(KioskHarness& kiosk, const QString& route, const QJsonObject& setup = {}) {
    QJsonObject screen = setup;
    screen.insert("route", route);
    fixture::applyBefore(kiosk, screen);
    if (!kiosk.start()) return false;
    if (!kiosk.until([&] { return kiosk.window->isExposed(); })) return false;
    settle(kiosk);
    return fixture::applyAfter(kiosk, setup);
  }
  // Runs the loop while moving the test clock on in small steps.
  static void settle(KioskHarness& kiosk, int steps = 8, std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    for (int n = 0; n < steps; ++n) {
      QCoreApplication::processEvents();
      kiosk.timers->advance(step);
    }
    QCoreApplication::processEvents();
  }
  static QQuickItem* find(KioskHarness& kiosk, const QString& name, int nth = 1) {
    return fixture::findNth(kiosk.window->contentItem(), name, nth);
  }
  static void tap(KioskHarness& kiosk, QQuickItem* item) {
    ASSERT_TRUE(item);
    fixture::tap(kiosk, item);
    QCoreApplication::processEvents();
  }
  static void tap(KioskHarness& kiosk, const QString& name, int nth = 1) {
    QQuickItem* item = find(kiosk, name, nth);
    ASSERT_TRUE(item) << name.toStdString();
    tap(kiosk, item);
  }
  static QString text(QQuickItem* item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }
  static QString text(KioskHarness& kiosk, const QString& name, int nth = 1) { return text(find(kiosk, name, nth)); }
  static QStringList calls(KioskHarness& kiosk, const QString& prefix = {}) {
    QStringList list;
    for (const auto& call : kiosk.engine.calls()) {
      if (call.method.startsWith(prefix)) list << call.method;
    }
    return list;
  }
  static QString route(KioskHarness& kiosk) { return kiosk.router.currentRouteName(); }
  static QStringList popups(KioskHarness& kiosk) {
    QStringList names;
    for (int row = 0; row < kiosk.router.rowCount(); ++row) {
      const QModelIndex at = kiosk.router.index(row);
      if (kiosk.router.data(at, AppRouter::KindRole).toString() == "popup") {
        names << kiosk.router.data(at, AppRouter::ComponentRole).toString();
      }
    }
    return names;
  }
};

TEST_F(HorizontalScreensTest, PopupFoodDebug) {
  KioskHarness kiosk;
  QJsonObject setup{{"menu", "-1"}, {"options", "coffee"}};
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", setup));
  tap(kiosk, "itemCell_0");
  settle(kiosk, 20);
  qDebug() << calls(kiosk) << popups(kiosk);
}

}  // namespace

}  // namespace kiosk
