// The customer's road in English, Japanese and Chinese, on both layouts: the home screen and
// the popups of ordering and paying draw their texts in the chosen language (no Korean left
// over), every label fits its control, and no text is drawn under the theme's smallest size.
#include <gtest/gtest.h>

#include <QImage>
#include <QJSValue>
#include <QJsonObject>
#include <cstring>
#include <QRegularExpression>

#include "HorizontalParts.h"
#include "Scaler.h"
#include "ScreenCheck.h"
#include "intl/AppIntl.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"
#include "testing/HorizontalFixture.h"
#include "testing/KioskHarness.h"

namespace kiosk {
namespace {

using testing::KioskHarness;
namespace fixture = testing::horizontal;

class CustomerLanguagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppIntl::resetForTests();
    HorizontalParts::setMotion(false);
    AppLog::setEnabled(false);
  }
  void TearDown() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }

  static void settle(KioskHarness& kiosk) {
    for (int n = 0; n < 8; ++n) {
      QCoreApplication::processEvents();
      kiosk.timers->advance(std::chrono::milliseconds(50));
    }
    QCoreApplication::processEvents();
  }

  // The texts drawn inside an item, Korean ones listed.
  static void koreanIn(QQuickItem* item, QStringList& found) {
    static const QRegularExpression hangul(QStringLiteral("[\\x{AC00}-\\x{D7AF}]"));
    if (!item->isVisible() || item->opacity() <= 0.01) return;
    if (item->inherits("QQuickText")) {
      const QString text = item->property("text").toString();
      // Korean is named in its own words in the language list.
      if (text.contains(hangul) && text != QStringLiteral("한국어")) found << text;
    }
    for (QQuickItem* child : item->childItems()) koreanIn(child, found);
  }
};

struct Screen {
  const char* popup;  // none: the route's page itself
  const char* box;    // the item whose texts are read (the popup's own, above the page)
  const char* layouts;
};

TEST_F(CustomerLanguagesTest, TheCustomersRoadSpeaksTheChosenLanguageAndFits) {
  const std::vector<Screen> screens = {
      {nullptr, nullptr, "hv"},
      {"SelectLangPopup", "langBox", "hv"},
      {"ClearCartPopup", "clearCartBox", "hv"},
      {"PopupAppPaused", "pausedBox", "hv"},
      {"PopUpOrderPoint", "pointBox", "h"},
      {"PopUpk21vOrderPointNotice", "pointBox", "v"},
      {"PopUpChecked", "checkedBox", "hv"},
      {"PopUpOrderReceiptIssue", "receiptIssueBox", "hv"},
      {"PopUpk21vOrderReceipt", "receiptBox", "v"},
      {"PopUpOrderReceipt", "receiptBox", "h"},
      {"PopUpk21vOrderCompleted", "completedBox", "v"},
      {"PopUpOrderCompleted", "completedBox", "h"},
  };
  for (const char layout : {'h', 'v'}) {
    for (const char* language : {"en", "ja", "zh"}) {
      for (const Screen& screen : screens) {
        if (!std::strchr(screen.layouts, layout)) continue;
        SCOPED_TRACE(std::string(1, layout) + " " + language + " " + (screen.popup ? screen.popup : "home"));
        AppLayout::setHorizontalLayout(layout == 'h');
        AppIntl::loadNow(language);
        KioskHarness kiosk;
        // The admin settings own the language: the root view loads theirs.
        kiosk.admin.language = strToLanguages(QMap<QString, QString>{{"en", "ENG"}, {"ja", "JPN"}, {"zh", "CHN"}}.value(language));
        const QJsonObject home{{"route", "HomeRouteWrapper"}, {"kiosk", QJsonObject{{"kiosk.togo.type", "1"}, {"kiosk.hall.type", "1"}}}};
        fixture::applyBefore(kiosk, home);
        ASSERT_TRUE(kiosk.start());
        ASSERT_TRUE(kiosk.until([&] { return kiosk.window->isExposed(); }));
        settle(kiosk);
        if (screen.popup) kiosk.router.openPopup(screen.popup, {}, false);
        settle(kiosk);
        QQuickItem* box = screen.box ? kiosk.find(screen.box) : kiosk.window->contentItem();
        ASSERT_TRUE(box);
        QStringList korean;
        koreanIn(box, korean);
        EXPECT_TRUE(korean.isEmpty()) << korean.join(" | ").toStdString();
        const QImage picture = kiosk.window->grabWindow();
        const QStringList faults = screenshot::checkScreen(box, picture, Scaler::instance()->sp(10));
        EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
      }
    }
  }
}

// The shared error popup is drawn at the sizes of its layout: on the 21-inch screen its
// message and button are the size of the other 21-inch popups', not a desktop dialog's.
TEST_F(CustomerLanguagesTest, TheErrorPopupIsSizedForItsScreen) {
  struct Case {
    bool horizontal;
    int messageAtLeast, buttonAtLeast;  // design units
  };
  for (const Case& c : {Case{true, 20, 40}, Case{false, 38, 110}}) {
    SCOPED_TRACE(c.horizontal ? "horizontal" : "vertical");
    AppLayout::setHorizontalLayout(c.horizontal);
    AppIntl::loadNow("en");
    KioskHarness kiosk;
    kiosk.admin.language = Languages::en;
    fixture::applyBefore(kiosk, {{"route", "HomeRouteWrapper"}});
    ASSERT_TRUE(kiosk.start());
    ASSERT_TRUE(kiosk.until([&] { return kiosk.window->isExposed(); }));
    kiosk.router.openPopup("ErrorPopup", {{"message", "The kiosk could not reach the server."}}, false);
    settle(kiosk);
    QQuickItem* message = kiosk.find("errorMessage");
    QQuickItem* ok = kiosk.find("errorOk");
    ASSERT_TRUE(message && ok);
    EXPECT_GE(message->property("fontInfo").value<QJSValue>().property("pixelSize").toNumber(), Scaler::instance()->sp(c.messageAtLeast) - 1);
    EXPECT_GE(ok->height(), Scaler::instance()->h(c.buttonAtLeast) - 1);
    const QStringList faults = screenshot::checkScreen(kiosk.find("errorBox"), kiosk.window->grabWindow(), Scaler::instance()->sp(10));
    EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
  }
}

}  // namespace
}  // namespace kiosk
