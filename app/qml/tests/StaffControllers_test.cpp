// The staff controllers as the QML screens reach them through `App`.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQuickItem>

#include "platform/PlatformInfo.h"
#include "testing/KioskHarness.h"

namespace kiosk {
namespace {

using testing::KioskHarness;

// Builds a small QML item on a started harness that reads `App.login` and creates a refund
// controller through `App.putRefundController()`, then drives both from C++ through the item's
// functions and properties. The test checks four things. The controller handed to QML is the
// object the global container finds. Keys pressed on the horizontal login keyboard reach both the
// QML binding and `LoginController::to().loginId`. `sync.setAuth` goes out only when the page's
// form validates. The refund search overlay opens as a popup route, and
// `App.deleteRefundController` removes the controller from the container and deletes it once
// deferred deletes are sent.
TEST(StaffControllersQuickTest, ScreensTypeThroughTheLoginKeyboardsAndOwnTheirRefundController) {
  // The QML below types through `login.idKeyboardH`, the horizontal keyboard, so the horizontal
  // layout is chosen before the harness starts.
  AppLayout::setHorizontalLayout(true);
  KioskHarness kiosk;
  ASSERT_TRUE(kiosk.start());
  QQmlComponent component(kiosk.qml.get());
  component.setData(R"(import QtQuick
import Kiosk
Item {
    property var login: App.login
    property var refund: App.putRefundController()
    readonly property string typedId: login.loginId
    readonly property bool pad: refund ? refund.searchKeyboard.numOnly : false
    readonly property string lastDigitKey: refund && refund.searchKeyboard.digitKeys.length
        ? refund.searchKeyboard.digitKeys[refund.searchKeyboard.digitKeys.length - 1].kind : ""
    function typeFirstKeys() {
        const keyboard = login.idKeyboardH
        keyboard.onInit()
        keyboard.onCharPress(keyboard.topKeys[0].text)
        keyboard.onCharPress(keyboard.digitKeys[0].text)
        refund.searchKeyboard.onInit()
    }
    function close() { App.deleteRefundController(refund) }
    Item {
        id: form
        property bool passes: false
        function validate() { return passes }
    }
    function pressLogin(passes) {
        form.passes = passes
        login.formKey = form
        login.onLogin()
    }
})",
                    QUrl("qrc:/test/Staff.qml"));
  std::unique_ptr<QObject> item(component.create());
  ASSERT_TRUE(item) << component.errorString().toStdString();

  auto* refund = qvariant_cast<RefundController*>(item->property("refund"));
  ASSERT_NE(refund, nullptr);
  // The pointer QML received and the container's instance must be one object, otherwise the
  // screens would talk to a different controller than C++ code does.
  EXPECT_EQ(Container::global().find<RefundController>().get(), refund);
  // The refund search keyboard is number-only, so `pad` reads true as soon as the controller
  // exists.
  EXPECT_TRUE(item->property("pad").toBool());
  // After `onInit`, the first top key and the first digit key give "Q1", seen both through the QML
  // binding and through the controller singleton.
  QMetaObject::invokeMethod(item.get(), "typeFirstKeys");
  EXPECT_EQ(item->property("typedId").toString(), "Q1");
  EXPECT_EQ(LoginController::to().loginId, "Q1");
  // After its own `onInit` the search keyboard's digit row ends with a key whose kind is
  // "backspace".
  EXPECT_EQ(item->property("lastDigitKey").toString(), "backspace");

  // The page's form decides whether the credentials go out.
  QMetaObject::invokeMethod(item.get(), "pressLogin", Q_ARG(QVariant, false));
  // `validate()` returns false here, so `onLogin` stops before any engine call.
  EXPECT_EQ(kiosk.engine.methods().count("sync.setAuth"), 0);
  QMetaObject::invokeMethod(item.get(), "pressLogin", Q_ARG(QVariant, true));
  // Now the same press validates and exactly one `sync.setAuth` is recorded.
  EXPECT_EQ(kiosk.engine.methods().count("sync.setAuth"), 1);

  // The search overlay is a popup of this module.
  const int overlay = kiosk.router.openPopup(RefundController::kSearchOverlay, {}, false);
  // The popup counts as shown once the `LoadingOverlay` route has at least one child item.
  ASSERT_TRUE(kiosk.until([&] {
    QQuickItem* route = kiosk.find(QStringLiteral("route:LoadingOverlay"));
    return route && !route->childItems().isEmpty();
  }));
  kiosk.router.closePopup(overlay);

  // The guarded pointer turns null when the object is deleted, so the later check can tell
  // deletion apart from mere removal.
  QPointer<RefundController> gone(refund);
  QMetaObject::invokeMethod(item.get(), "close");
  // The container lookup fails at once, while the object itself is gone only after the posted
  // deferred deletes are sent below.
  EXPECT_EQ(Container::global().find<RefundController>(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
}

}  // namespace
}  // namespace kiosk
