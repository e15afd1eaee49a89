// The vertical customer screens offscreen at 1080 x 1920 on a scripted engine: taps by
// object name, reading what the engine received; timers on the test clock.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QTest>

#include "intl/AppIntl.h"
#include "platform/PlatformInfo.h"
#include "testing/KioskHarness.h"

namespace kiosk {

namespace {

using testing::KioskHarness;

class VerticalScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(false);
  }
  void TearDown() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }

  bool start(KioskHarness& kiosk) {
    AppIntl::loadNow(QStringLiteral("ko"));
    if (!kiosk.start()) return false;
    return kiosk.until([&] { return kiosk.window->isExposed() && kiosk.window->width() == 1080; });
  }

  QQuickItem* make(KioskHarness& kiosk, const QByteArray& qml) {
    QQmlComponent component(kiosk.qml.get());
    component.setData("import QtQuick\nimport Kiosk\n" + qml, QUrl("qrc:/test/Item.qml"));
    auto* item = qobject_cast<QQuickItem*>(component.create());
    EXPECT_TRUE(item) << component.errorString().toStdString();
    if (item) item->setParentItem(kiosk.window->contentItem());
    return item;
  }

  static QPoint centre(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }
  // Taps a visible item found by name; false when there is none.
  static QQuickItem* visibleIn(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = visibleIn(child, name)) return found;
    }
    return nullptr;
  }
  static bool tap(KioskHarness& kiosk, const QString& name, QQuickItem* under = nullptr) {
    QQuickItem* item = visibleIn(under ? under : kiosk.window->contentItem(), name);
    if (!item) return false;
    QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, centre(item));
    return true;
  }
  static bool shows(KioskHarness& kiosk, const QString& name) {
    return visibleIn(kiosk.window->contentItem(), name) != nullptr;
  }
  static std::vector<pelmo::Json> sent(KioskHarness& kiosk, const QString& method) {
    std::vector<pelmo::Json> found;
    for (const auto& call : kiosk.engine.calls()) {
      if (call.method == method) found.push_back(call.params);
    }
    return found;
  }
  static void settle(int ms = 50) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  static QString textOf(KioskHarness& kiosk, const QString& name) {
    QQuickItem* item = kiosk.find(name);
    return item ? item->property("text").toString() : QString();
  }
};

TEST_F(VerticalScreensTest, PaymentViewCancelsWithTheDefaultMethodAndFailsWhateverTheAnswer) {
  struct Case {
    const char* name;
    std::optional<QString> method;
    pelmo::Json answer;
    pelmo::Json expected;
  };
  const std::vector<Case> cases = {
      {"no default method, engine refuses", std::nullopt, {{"resCode", 500}, {"resMsg", "no"}}, {{"paymentMethodCode", nullptr}}},
      {"default method, engine answers", QStringLiteral("CARD01"), {{"resCode", 200}, {"resMsg", "OK"}}, {{"paymentMethodCode", "CARD01"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KioskHarness kiosk;
    if (c.method) kiosk.admin.defaultPaymentMethod = TenderListPaymentMethodsRes{*c.method, "card", "", "", {}};
    kiosk.engine.answer("tender.abortPayment", c.answer);
    ASSERT_TRUE(start(kiosk));
    kiosk.router.replace("CartRouteWrapper");
    kiosk.router.openPopup("Popupk21vOrderPay", {{"amount", 12500}}, false);
    ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "payCancel"); }));
    EXPECT_EQ(textOf(kiosk, "payAmount"), "12,500원");
    EXPECT_TRUE(shows(kiosk, "payImage"));
    EXPECT_FALSE(shows(kiosk, "payRetry"));
    kiosk.engine.holdAnswers();
    ASSERT_TRUE(tap(kiosk, "payCancel"));
    ASSERT_TRUE(tap(kiosk, "payCancel")) << "a second quick tap";
    settle();
    EXPECT_TRUE(shows(kiosk, "payCancel")) << "the view waits for the answer";
    kiosk.engine.releaseAnswers();
    ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "payRetry"); }));
    const auto aborts = sent(kiosk, "tender.abortPayment");
    ASSERT_EQ(aborts.size(), 2u);
    EXPECT_EQ(aborts[0], c.expected);
    EXPECT_FALSE(shows(kiosk, "payCancel"));
    EXPECT_FALSE(shows(kiosk, "payAmountBar"));
    EXPECT_EQ(textOf(kiosk, "payFailTitle"), "결제가 취소되었습니다.");
    EXPECT_TRUE(shows(kiosk, "payCanceledImage"));
  }
}

TEST_F(VerticalScreensTest, PaymentViewFailedAtOnceWithTheOpenersTextsAndRetry) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  kiosk.router.replace("CartRouteWrapper");
  QQuickItem* host = make(kiosk, R"(Item {
    property int retries: 0
    OrderPayk21vView { isFail: true; failTitle: "환불 실패"; retryLabel: "다시 환불"; retryAction: function() { parent.retries += 1 } }
})");
  ASSERT_TRUE(host);
  settle();
  EXPECT_TRUE(shows(kiosk, "payRetry"));
  EXPECT_FALSE(shows(kiosk, "payCancel"));
  EXPECT_EQ(textOf(kiosk, "payFailTitle"), "환불 실패");
  EXPECT_EQ(textOf(kiosk, "payFailMessage"), "결제중 불편을 드려 죄송합니다.\n결제를 다시 해주세요.");
  ASSERT_TRUE(tap(kiosk, "payRetry"));
  EXPECT_EQ(host->property("retries").toInt(), 1);
  QQuickItem* view = KioskHarness::findIn(host, "orderPayView");
  view->setProperty("isFail", false);
  settle();
  EXPECT_TRUE(shows(kiosk, "payRetry")) << "the flag is read once, at the start";
  delete host;
}

// A keyboard model with the operations the keyboard calls, recording them.
constexpr const char* kTestKeyboardModel = R"(
    QtObject {
        id: model
        property bool numOnly: false
        property bool isBuilt: false
        property bool shiftOn: false
        property string text: ""
        property var log: []
        readonly property var labels: [["1","2","3","4","5","6","7","8","9","0"], ["Q","W","E","R","T","Y","U","I","O","P"], ["A","S","D","F","G","H","J","K","L"], ["Z","X","C","V","B","N","M"]]
        property var keyRows: []
        function onInit() { log = log.concat(["init"]); keyRows = labels.map(r => r.map(l => shiftOn ? l : l.toLowerCase())); isBuilt = true }
        function dispose() { log = log.concat(["dispose"]); keyRows = []; isBuilt = false }
        function shift() { shiftOn = !shiftOn }
        function onCharPress(label) { text += shiftOn ? label.toUpperCase() : label.toLowerCase() }
        function onBackspacePress() { if (text.length > 0) text = text.slice(0, -1) }
    })";

TEST_F(VerticalScreensTest, KeyboardBuildsItsKeysTypesShiftsAndClears) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  QQuickItem* host = make(kiosk, QByteArray("Item {\n property var model: ") + kTestKeyboardModel + R"(
    property int closes: 0
    property bool pad: false
    Loader { id: loader; sourceComponent: Customk21vKeyboard { model: parent.parent.model; closeAction: function() { closes += 1 }; numbersOnly: pad; showShift: !pad } }
})");
  ASSERT_TRUE(host);
  settle();
  QObject* model = host->property("model").value<QObject*>();
  for (const char* key : {"key:q", "key:1", "keyShift", "key:Q", "key:1", "keyBackspace"}) ASSERT_TRUE(tap(kiosk, key, host)) << key;
  EXPECT_EQ(model->property("text").toString(), "q1Q");
  EXPECT_EQ(model->property("log").toStringList(), QStringList({"init", "dispose", "init"}));
  ASSERT_TRUE(tap(kiosk, "keyboardClose", host));
  EXPECT_EQ(host->property("closes").toInt(), 1);

  model->setProperty("numOnly", true);
  host->setProperty("pad", true);
  QQuickItem* loader = host->childItems().first();
  loader->setProperty("active", false);  // the old keyboard ends, a numbers-only one starts
  loader->setProperty("active", true);
  settle();
  EXPECT_EQ(model->property("log").toStringList().mid(3), QStringList({"dispose", "init"}));
  EXPECT_FALSE(shows(kiosk, "keyShift"));
  EXPECT_FALSE(visibleIn(host, "key:Q"));
  QQuickItem* panel = visibleIn(host, "keyboardPanel");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->size(), QSizeF(500, 450));
  for (const char* key : {"key:5", "key:0", "keyBackspace", "key:9"}) ASSERT_TRUE(tap(kiosk, key, host)) << key;
  EXPECT_EQ(model->property("text").toString(), "q1Q59");
  delete host;
}

}  // namespace
}  // namespace kiosk
