// The shared screen parts offscreen on a scripted engine: frames, controls, dropdown, text
// fields, item pictures, the slider, basket rows and the shared popups.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlNetworkAccessManagerFactory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QFile>
#include <QJSValue>
#include <QQuickWindow>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QTest>

#include "Scaler.h"
#include "ScreenCheck.h"
#include "SharedParts.h"
#include "Util/ProcessValues.h"
#include "intl/AppIntl.h"
#include "platform/PlatformInfo.h"
#include "testing/KioskHarness.h"
#include "testing/RecordingCart.h"

namespace kiosk {

namespace {

using testing::KioskHarness;
using testing::RecordingCart;

// Fixture for every test here. Both the intl state and the static layout flag are reset before and
// after each test, so a test that switches to the vertical look, or stops midway, cannot leave it
// for the next.
class SharedPartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }
  void TearDown() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }

  // Returns false at the first step that does not come true, and the caller asserts on it. The
  // order matters: the window must be exposed before the root page draws its first frame, and that
  // frame is what leads to the error popup this waits for.
  bool start(KioskHarness& kiosk) {
    if (!kiosk.start()) return false;
    if (!kiosk.until([&] { return kiosk.window->isExposed(); })) return false;
    // After its first frame the root page starts the device, which the scripted engine
    // refuses with an error popup. Let that popup come now: on a slow machine it would
    // otherwise open late, above the popup a test is tapping.
    return kiosk.until([&] { return kiosk.router.topPopup(QStringLiteral("ErrorPopup")).has_value(); });
  }

  // Compiles a QML snippet and shows it in the window. On a compile error it records a failure
  // with the engine's message and returns nullptr. EXPECT is used rather than ASSERT because
  // ASSERT cannot return a pointer. The caller owns the returned item and deletes it.
  QQuickItem* make(KioskHarness& kiosk, const QByteArray& qml, QQuickItem* parent = nullptr) {
    QQmlComponent component(kiosk.qml.get());
    // The two imports are put in front so each snippet can name QtQuick types and the shared parts
    // directly. The qrc URL gives the component a base address for resolving names and for its
    // error text.
    component.setData("import QtQuick\nimport Kiosk\n" + qml, QUrl("qrc:/test/Item.qml"));
    auto* item = qobject_cast<QQuickItem*>(component.create());
    EXPECT_TRUE(item) << component.errorString().toStdString();
    // Only the visual parent is set; the QObject parent stays empty, which is why every test
    // deletes what it makes. Without a visual parent the item would not be drawn or get mouse
    // input.
    if (item) item->setParentItem(parent ? parent : kiosk.window->contentItem());
    return item;
  }

  // Scene coordinates of the item's middle. For a 300×60 item whose top left is at scene (10, 10)
  // this gives (160, 40).
  static QPoint centre(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }
  // Clicks the window at that point, so the press goes to whatever item lies topmost there, not
  // necessarily to the given item.
  static void click(KioskHarness& kiosk, QQuickItem* item) {
    QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, centre(item));
  }
  // The item's full bounds in scene coordinates; tests compare these with exact rectangles.
  static QRectF sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  }

  // Starts from a default-built settings object, not from the store's current one. So any key a
  // previous call set but this call omits goes back to its default. Each test must pass every key
  // it relies on in one call.
  void setKioskSettings(KioskHarness& kiosk, const pelmo::Json& kioskMap) {
    AppSettingsMd settings;
    pelmo::Json flat = settings.kioskSettings.toJson();
    // A key in the map replaces the default value, and a key the defaults lack is added; what
    // fromJson does with it decides whether it counts.
    for (const auto& [key, value] : kioskMap.items()) flat[key] = value;
    settings.kioskSettings = KioskSettings::fromJson(flat);
    // Blocks until the dispatch coroutine has finished, so the store holds the new settings before
    // anything below reads them.
    QCoro::waitFor(kiosk.store->dispatch(UpdatePelmoStateAction{std::nullopt, settings}));
    kiosk.admin.setOfferedLanguages(settings.kioskSettings.supportedLanguage);  // as the admin's init
    // Lets queued signal handlers and bindings react to the new settings before the caller makes
    // its view.
    QCoreApplication::processEvents();
  }
};

// The window is 1024×600: the lone centre of 200×100 lands at ((1024−200)/2, (600−100)/2) = (412,
// 250).
TEST_F(SharedPartsTest, FramesFollowTheirArrangementAndTheFlagWhenMade) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  struct Case {
    const char* sides;
    std::vector<std::pair<const char*, QRectF>> boxes;
  };
  // First case: centre and right panel share 1004 px inside a 10 px margin (580 + 424). Second
  // case: the three columns fill the full 1024 px (161 + 545 + 318) with no margin. The 900×900
  // centre content is larger than every box, so the boxes keep their own size.
  const std::vector<Case> cases = {
      {"rightPanel: Component { Item {} }",
       {{"frameCenterBox", {10, 10, 580, 580}}, {"frameRightBox", {590, 10, 424, 580}}}},
      {"leftMenu: Component { Item {} }\nrightPanel: Component { Item {} }",
       {{"frameLeftMenu", {0, 0, 161, 600}}, {"frameMenuCenter", {161, 0, 545, 600}}, {"frameMenuRight", {706, 0, 318, 600}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sides);
    // A fresh frame is made for each arrangement, because the sides are read when the frame is
    // made.
    QQuickItem* frame = make(kiosk, QByteArray("Horizontal10InchLayout { center: Component { Rectangle { width: 900; height: 900 } }\n") + c.sides + "}");
    ASSERT_TRUE(frame);
    // Lets the layout settle before the boxes are measured.
    QCoreApplication::processEvents();
    for (const auto& [name, rect] : c.boxes) {
      QQuickItem* box = KioskHarness::findIn(frame, name);
      ASSERT_TRUE(box) << name;
      EXPECT_EQ(sceneRect(box), rect) << name;
    }
    // Deleted before the next case, so a box of the same name from this frame cannot be found
    // there.
    delete frame;
  }
  QQuickItem* alone = make(kiosk, "Horizontal10InchLayout { center: Component { Rectangle { objectName: \"centre\"; width: 200; height: 100 } } }");
  QCoreApplication::processEvents();
  EXPECT_EQ(sceneRect(KioskHarness::findIn(alone, "centre")), QRectF(412, 250, 200, 100)) << "centred alone";
  delete alone;

  // The same wrapper snippet is made twice, with the layout flag flipped in between.
  const QByteArray wrapper = "ResponsiveWrapper { width: 10; height: 10; horizontal: Component { Item { objectName: \"h\" } } vertical: Component { Item { objectName: \"v\" } } }";
  QQuickItem* first = make(kiosk, wrapper);
  kiosk.app.setHorizontalLayout(false);
  QQuickItem* second = make(kiosk, wrapper);
  // The first wrapper still holds its horizontal view after the flip: the choice is made once, at
  // creation.
  EXPECT_TRUE(KioskHarness::findIn(first, "h")) << "a wrapper already made keeps its view";
  EXPECT_TRUE(KioskHarness::findIn(second, "v"));
  delete first;
  delete second;
}

TEST_F(SharedPartsTest, APopupLayoutReleaseRestartsTheCountdownOnceAndKeepsThePress) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  QQuickItem* popup = make(kiosk, R"(PopupLayout {
    property int clicks: 0
    Column {
        Rectangle { objectName: "plain"; width: 300; height: 60; color: "#EEE" }
        PrimaryButton { objectName: "button"; text: "OK"; action: function() { clicks += 1 } }
        ListView { objectName: "list"; width: 300; height: 150; model: 50; delegate: Text { text: index; height: 30 } }
    }
})");
  ASSERT_TRUE(popup);
  QCoreApplication::processEvents();
  // Taken after the popup has settled, so only the taps below are counted.
  int before = kiosk.app.userActivityCount();
  // Each tap must add exactly one activity, both on a bare rectangle and on a button. The
  // pre-increment moves the expected count forward before each comparison.
  for (const char* name : {"plain", "button"}) {
    click(kiosk, KioskHarness::findIn(popup, name));
    EXPECT_EQ(kiosk.app.userActivityCount(), ++before) << name;
  }
  // The popup counts the press without swallowing it: the button's own action still ran once.
  EXPECT_EQ(popup->property("clicks").toInt(), 1);

  QQuickItem* list = KioskHarness::findIn(popup, "list");
  // The list sits below the 60 px rectangle and the button, so its centre plus 60 lies 135 px into
  // the 150 px list. Eight moves of 15 px up end 15 px into it, so the whole drag stays on the
  // list.
  QPoint at = centre(list) + QPoint(0, 60);
  QTest::mousePress(kiosk.window, Qt::LeftButton, {}, at);
  for (int step = 0; step < 8; ++step) {
    at.ry() -= 15;
    // The 16 ms delay between moves makes the events read as a drag that can flick the list.
    QTest::mouseMove(kiosk.window, at, 16);
  }
  QTest::mouseRelease(kiosk.window, Qt::LeftButton, {}, at, 16);
  EXPECT_GT(list->property("contentY").toReal(), 0) << "the list still scrolls";
  // Press, eight moves and release together count as one activity.
  EXPECT_EQ(kiosk.app.userActivityCount(), before + 1);
  delete popup;
}

TEST_F(SharedPartsTest, ControlsReportTheOppositeAndChangeOnlyWhenTheOwnerRedraws) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  // Three controls, each started off and on: six cases.
  for (const char* control : {"DefaultCheckbox", "DefaultRadio", "DefaultSwitch"}) {
    for (bool value : {false, true}) {
      SCOPED_TRACE(std::string(control) + (value ? " on" : " off"));
      // The handler assigns a new array built with concat, so the list read back holds every
      // reported value, in order.
      QQuickItem* item = make(kiosk, QByteArray(control) + " { x: 20; y: 20; property var reported: []\n value: " +
                                          (value ? "true" : "false") +
                                          "\n onChangedAction: function(next) { reported = reported.concat([next]) } }");
      ASSERT_TRUE(item);
      QCoreApplication::processEvents();
      click(kiosk, item);
      // One report per tap, and it carries the opposite of the current value.
      EXPECT_EQ(item->property("reported").toList(), QVariantList{!value});
      // The control never sets its own value; it only reports the wish.
      EXPECT_EQ(item->property("value").toBool(), value) << "unchanged until the owner passes a new value";
      delete item;
    }
  }
  // A sideways drag on a switch reports once, as it starts.
  QQuickItem* sw = make(kiosk, "DefaultSwitch { x: 20; y: 20; property int reports: 0; onToggled: reports += 1 }");
  QPoint at = centre(sw);
  QTest::mousePress(kiosk.window, Qt::LeftButton, {}, at);
  // Four moves of 6 px, 24 px right in all, spaced 16 ms so they read as a drag.
  for (int step = 0; step < 4; ++step) QTest::mouseMove(kiosk.window, at += QPoint(6, 0), 16);
  QTest::mouseRelease(kiosk.window, Qt::LeftButton, {}, at, 16);
  // The drag plus its release still raise the toggle just once.
  EXPECT_EQ(sw->property("reports").toInt(), 1);
  delete sw;
}

TEST_F(SharedPartsTest, DropdownModesHintsAndDisabledStates) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  // `opens` says whether a tap should open the list. `row` is the row then tapped, with -1 for
  // none. `text` and `position` are the values each action should have reported, and `face` is the
  // text shown before the tap.
  struct Case {
    const char* name;
    QByteArray options;
    bool opens;
    int row;  // chosen when it opens
    QVariantList text, position;
    QString face;
  };
  // Snippet pieces. `text` records the chosen text through onChangedAction, and `position` records
  // the chosen index through onChanged1Action.
  const QByteArray items = "items: [\"Card\", \"Cash\", \"Kakao\"]\n";
  const QByteArray text = "onChangedAction: function(t) { texts = texts.concat([t]) }\n";
  const QByteArray position = "onChanged1Action: function(i) { positions = positions.concat([i]) }\n";
  // With only a position action the index is reported; with both actions only the text is. With no
  // action, or no items, the list does not open, and the face shows the default hint or the given
  // one. A value that is not among the items still shows on the face, and no row is highlighted
  // for it.
  const std::vector<Case> cases = {
      {"text mode", items + text + "value: \"Card\"", true, 1, {"Cash"}, {}, "Card"},
      {"position mode", items + position, true, 2, {}, {2}, "Options"},
      {"both actions: text only", items + text + position, true, 2, {"Kakao"}, {}, "Options"},
      {"no action", items, false, 0, {}, {}, "Options"},
      {"no items", text + "items: []\nhintText: \"Pick\"", false, 0, {}, {}, "Pick"},
      {"unknown value", items + text + "value: \"COM9\"", true, -1, {}, {}, "COM9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QQuickItem* dropdown = make(kiosk, "DefaultDropdown { x: 20; y: 20; faceWidth: 220; faceHeight: 44\n"
                                       "property var texts: []; property var positions: []\n" + c.options + "}");
    ASSERT_TRUE(dropdown);
    // Read before any tap, to check what the closed dropdown shows.
    EXPECT_EQ(KioskHarness::findIn(dropdown, "dropdownText")->property("text").toString(), c.face);
    click(kiosk, dropdown);
    // The wait is long when the list should open and short when it should not, because a check
    // that something stays shut always waits out its whole timeout.
    ASSERT_EQ(kiosk.until([&] { return dropdown->property("opened").toBool(); }, c.opens ? 2000 : 200), c.opens);
    if (c.opens) {
      // The rows live in the window's overlay, not below the dropdown.
      QQuickItem* overlay = kiosk.window->contentItem();
      // Waits for the third and last row before the rows are read.
      ASSERT_TRUE(kiosk.until([&] { return KioskHarness::findIn(overlay, "dropdownRow2") != nullptr; }));
      for (int row = 0; row < 3; ++row) {
        QQuickItem* r = KioskHarness::findIn(overlay, "dropdownRow" + QString::number(row));
        ASSERT_TRUE(r) << row;
        // Only the row matching the current value is highlighted, and only when a value is set:
        // "Card" is row 0 in text mode.
        const bool highlighted = r->property("color").value<QColor>() == QColor("#F1F5F9");
        EXPECT_EQ(highlighted, QString(c.name) == "text mode" && row == 0) << row;
      }
      if (c.row >= 0) {
        QQuickItem* chosen = KioskHarness::findIn(overlay, "dropdownRow" + QString::number(c.row));
        // The list may still be growing open; a click aimed at a row of zero height would land on
        // something else.
        ASSERT_TRUE(kiosk.until([&] { return chosen->isVisible() && chosen->height() > 0; }));
        click(kiosk, chosen);
        // Choosing a row also closes the list.
        EXPECT_TRUE(kiosk.until([&] { return !dropdown->property("opened").toBool(); }));
      }
    }
    EXPECT_EQ(dropdown->property("texts").toList(), c.text);
    EXPECT_EQ(dropdown->property("positions").toList(), c.position);
    delete dropdown;
    // Lets cleanup after the deletion run before the next case searches the content item for rows
    // with the same names.
    QCoreApplication::processEvents();
  }
}

TEST_F(SharedPartsTest, RequiredFieldRuleAndTheDisabledVerticalFieldStillTaps) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  struct Case {
    QByteArray field;
    QString text;
    // An empty string means validate should accept the text.
    QString error;  // empty: accepted
  };
  // Rejects any text shorter than three characters; returns null, meaning no error, otherwise.
  const QByteArray custom = "validator: function(t) { return t.length < 3 ? \"Too short\" : null }";
  // A single space counts as filled, so the text is not trimmed. A disabled field passes even when
  // empty. On DefaultTextField the custom rule only bites when isRequired is set, and "abc" passes
  // it on the other field.
  const std::vector<Case> cases = {
      {"DefaultTextField { isRequired: true }", "", "This field is required"},
      {"DefaultTextField { isRequired: true }", " ", ""},
      {"DefaultTextField { isRequired: true; disableAll: true }", "", ""},
      {"DefaultTextField { isRequired: false }", "", ""},
      {"DefaultTextField { isRequired: true; " + custom + " }", "ab", "Too short"},
      {"DefaultTextField { " + custom + " }", "ab", ""},
      {"Customk21vtextfildwidget { isRequired: true }", "", "This field is required"},
      {"Customk21vtextfildwidget { isRequired: true; isDisabled: true }", "", ""},
      {"Customk21vtextfildwidget { isRequired: true; " + custom + " }", "abc", ""},
      {"Customtextfildwidget { }", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.toStdString() + " '" + c.text.toStdString() + "'");
    QQuickItem* field = make(kiosk, c.field);
    ASSERT_TRUE(field);
    field->setProperty("text", c.text);
    QVariant accepted;
    // validate is called through the meta-object, and its JavaScript return value comes back as a
    // QVariant.
    QMetaObject::invokeMethod(field, "validate", Q_RETURN_ARG(QVariant, accepted));
    EXPECT_EQ(accepted.toBool(), c.error.isEmpty());
    // Not every field type has errorText. An invalid QVariant means the property is absent, and
    // the message check is skipped.
    if (field->property("errorText").isValid()) {
      EXPECT_EQ(field->property("errorText").toString(), c.error);
    }
    delete field;
  }

  // A read-only field that still takes taps, with a counter bumped by its onTap handler.
  QQuickItem* disabled = make(kiosk, "Customk21vtextfildwidget { x: 10; y: 10; width: 500; height: 110; isDisabled: true; text: \"T-02\"\n"
                                     "property int taps: 0; onTap: function() { taps += 1 } }");
  QCoreApplication::processEvents();
  QQuickItem* input = KioskHarness::findIn(disabled, "field");
  // The tap lands on the inner input and reaches the owner once, though the field is disabled.
  click(kiosk, input);
  EXPECT_EQ(disabled->property("taps").toInt(), 1);
  EXPECT_TRUE(input->property("readOnly").toBool());
  EXPECT_EQ(input->property("color").value<QColor>(), QColor("#8B8B8B"));
  // Two key presses go to the window's focus item. The text must stay as set.
  QTest::keyClick(kiosk.window, Qt::Key_Z);
  QTest::keyClick(kiosk.window, Qt::Key_Z);
  EXPECT_EQ(disabled->property("text").toString(), "T-02") << "typing does not reach it";
  delete disabled;
}

// Points the app's storage folder at a temporary directory holding images/S1/tea.png, a 4×4 red
// picture. The old folder is saved first and put back before the base teardown. The temporary
// directory is removed along with the fixture.
class SimpleImageTest : public SharedPartsTest {
 protected:
  void SetUp() override {
    SharedPartsTest::SetUp();
    saved_ = pelmo::storageFolder;
    pelmo::storageFolder = dir_.path().toStdString();
    QDir(dir_.path()).mkpath("images/S1");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(dir_.filePath("images/S1/tea.png"));
  }
  void TearDown() override {
    pelmo::storageFolder = saved_;
    SharedPartsTest::TearDown();
  }
  // Created with the fixture, so its path is ready in SetUp.
  QTemporaryDir dir_;
  std::string saved_;
};

TEST_F(SimpleImageTest, KeysFilesAndAnswers) {
  struct Case {
    const char* name;
    QString key;
    // A null answer means the engine gets no scripted reply for the download call.
    pelmo::Json answer;  // null: no answer scripted
    bool calls;
    // Left empty when the reply may arrive before the first check, which would make either result
    // right.
    std::optional<bool> shownAtOnce;  // none: the answer may already have arrived
    bool shownAfter;
  };
  // The real file's full path, which the scripted replies return as content.path.
  const QString path = dir_.filePath("images/S1/tea.png");
  // Builds a reply envelope: common.resCode, common.resMessage and an optional content.
  auto common = [](int code, const char* message, pelmo::Json content = nullptr) {
    return pelmo::Json{{"common", {{"resCode", code}, {"resMessage", message}}}, {"content", content}};
  };
  // A web key shows at once without a call. The empty, parent, absolute, drive and backslash keys
  // make no call and show nothing. A local file that exists shows before its reply. A missing one
  // shows only after a 2xx code with exactly "Downloaded": the lowercase message and code 700 both
  // leave it blank.
  const std::vector<Case> cases = {
      {"web key", "https://cdn.example.com/a.png", nullptr, false, true, true},
      {"empty key", "", nullptr, false, false, false},
      {"parent folder", "../secret.png", nullptr, false, false, false},
      {"absolute", "/etc/passwd", nullptr, false, false, false},
      {"drive letter", "C:/x.png", nullptr, false, false, false},
      {"backslash", "S1\\tea.png", nullptr, false, false, false},
      {"file, not modified", "S1/tea.png", common(200, "Not modified", {{"path", path.toStdString()}}), true, true, true},
      {"missing, 404", "S1/none.png", common(404, "Not found"), true, false, false},
      {"missing, downloaded", "S1/late.png", common(200, "Downloaded", {{"path", path.toStdString()}}), true, std::nullopt, true},
      {"missing, 2xx other message", "S1/late.png", common(200, "downloaded", {{"path", path.toStdString()}}), true, false, false},
      {"missing, failed call", "S1/late.png", common(700, "Downloaded", {{"path", path.toStdString()}}), true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh harness per case, so recorded calls and scripted answers do not carry over.
    KioskHarness kiosk;
    // Scripted before start, so the reply is in place before the view can ask.
    if (!c.answer.is_null()) kiosk.engine.answer("item.downloadImage", c.answer);
    ASSERT_TRUE(start(kiosk));
    QQuickItem* image = make(kiosk, "SimpleImage { width: 80; height: 60 }");
    image->setProperty("imageKey", c.key);
    image->setProperty("objectName", "img");
    // Waits for the picture's source object to finish loading before anything is read.
    ASSERT_TRUE(kiosk.until([&] { return image->findChild<QObject*>() && image->findChildren<ImageSource*>().value(0)->loaded(); }));
    if (c.shownAtOnce) EXPECT_EQ(image->property("showsImage").toBool(), *c.shownAtOnce) << "before the answer";
    // A predicate that never holds makes this a 50 ms wait, in which a scripted reply can arrive.
    kiosk.until([&] { return false; }, 50);
    const auto calls = kiosk.engine.calls();
    // Exactly one download call when one is expected, none otherwise.
    const long sent = std::count_if(calls.begin(), calls.end(), [](const auto& call) { return call.method == "item.downloadImage"; });
    EXPECT_EQ(sent, c.calls ? 1 : 0);
    if (c.calls) {
      auto it = std::find_if(calls.begin(), calls.end(), [](const auto& call) { return call.method == "item.downloadImage"; });
      // The call carries only the key, exactly as set on the view.
      EXPECT_EQ(it->params, pelmo::Json({{"key", c.key.toStdString()}}));
    }
    // The picture and its placeholder are always shown opposite to each other.
    EXPECT_EQ(image->property("showsImage").toBool(), c.shownAfter);
    EXPECT_EQ(KioskHarness::findIn(image, "simpleImagePlaceholder")->isVisible(), !c.shownAfter);
    delete image;
  }
}

TEST_F(SimpleImageTest, ALateAnswerForAGoneViewIsDropped) {
  KioskHarness kiosk;
  // Answers the download with a successful reply, to be delivered after the view is gone.
  kiosk.engine.answer("item.downloadImage",
                      {{"common", {{"resCode", 200}, {"resMessage", "Downloaded"}}}, {"content", {{"path", "/x"}}}});
  ASSERT_TRUE(start(kiosk));
  QQuickItem* image = make(kiosk, "SimpleImage { width: 80; height: 60; imageKey: \"S1/tea.png\" }");
  // Waits until the download request is on record, so the deletion below comes while the reply is
  // still pending.
  ASSERT_TRUE(kiosk.until([&] { return !kiosk.engine.calls().empty(); }));
  delete image;  // before the answer is delivered
  // Lets the reply arrive for the deleted view.
  kiosk.until([&] { return false; }, 50);
  SUCCEED() << "no crash, nothing shown";
}

TEST_F(SharedPartsTest, SliderImagesDotsTimerAndSwipes) {
  struct Case {
    const char* name;
    pelmo::Json settings;
    int dots;
    int intervalMs;
  };
  // "0", an empty string, a loopback address and localhost all give no picture. Slide time "5"
  // gives 5000 ms. "0" and "2.5" both give 3000 ms, so only whole positive seconds are taken. A
  // space in the path drops the picture.
  const std::vector<Case> cases = {
      {"none valid", {{"kiosk.imageUrl.intro1", "0"}, {"kiosk.imageUrl.intro2", ""}, {"kiosk.imageUrl.intro3", "http://127.0.0.1/a.png"}, {"kiosk.imageUrl.intro4", "http://localhost/a.png"}}, 0, 0},
      {"two of ten", {{"kiosk.imageUrl.intro2", "https://ads.example.com/2.png"}, {"kiosk.imageUrl.intro5", "ads.example.com/5.png"}, {"kiosk.slideTime", "5"}}, 2, 5000},
      {"bad slide time", {{"kiosk.imageUrl.intro1", "https://ads.example.com/1.png"}, {"kiosk.slideTime", "0"}}, 1, 3000},
      {"fractional slide time", {{"kiosk.imageUrl.intro1", "https://ads.example.com/1.png"}, {"kiosk.slideTime", "2.5"}}, 1, 3000},
      {"path with a space", {{"kiosk.imageUrl.intro1", "https://ads.example.com/a b.png"}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KioskHarness kiosk;
    ASSERT_TRUE(start(kiosk));
    // Settings go in before the slider is made, because the slider reads them only when made, as
    // the end of each case shows.
    setKioskSettings(kiosk, c.settings);
    QQuickItem* slider = make(kiosk, "AdSliderWidget {}");
    ASSERT_TRUE(slider);
    QCoreApplication::processEvents();
    EXPECT_EQ(slider->property("images").toList().size(), c.dots);
    int dots = 0;
    while (KioskHarness::findIn(slider, "sliderDot" + QString::number(dots))) ++dots;
    EXPECT_EQ(dots, c.dots);
    EXPECT_EQ(slider->property("turning").toBool(), c.dots > 0) << "no timer without images";
    // The timer is looked up among the children of the frame's parent item.
    if (c.dots > 0) EXPECT_EQ(KioskHarness::findIn(slider, "sliderFrame")->parentItem()->findChild<QObject*>("sliderTimer")->property("interval").toInt(), c.intervalMs);
    // Later settings changes do not reach a slider already made.
    setKioskSettings(kiosk, {{"kiosk.imageUrl.intro1", "https://ads.example.com/1.png"}, {"kiosk.imageUrl.intro2", "https://ads.example.com/2.png"},
                             {"kiosk.imageUrl.intro3", "https://ads.example.com/3.png"}});
    // Still the count from the first settings, though three valid addresses were set since.
    EXPECT_EQ(slider->property("images").toList().size(), c.dots);
    delete slider;
  }
}

TEST_F(SharedPartsTest, SliderTurnsOnlyWhileItsPageIsOnTopAndSwipesMoveTheIndex) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  setKioskSettings(kiosk, {{"kiosk.imageUrl.intro1", "https://ads.example.com/1.png"},
                           {"kiosk.imageUrl.intro2", "https://ads.example.com/2.png"},
                           {"kiosk.imageUrl.intro3", "https://ads.example.com/3.png"}});
  // The home route is put on top, and the slider is placed inside its page, so the slider can tell
  // whether its page is covered.
  kiosk.router.replace("HomeRouteWrapper");
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("route:HomePageWrapper") != nullptr; }));
  QQuickItem* slider = make(kiosk, "AdSliderWidget {}", kiosk.find("route:HomePageWrapper"));
  ASSERT_TRUE(slider);
  // Calls advance directly instead of waiting for the timer, then leaves 20 ms for the move to
  // start.
  auto advance = [&] {
    QMetaObject::invokeMethod(slider, "advance");
    kiosk.until([&] { return false; }, 20);
  };
  advance();
  // The first advance moves from image 0 to image 1.
  ASSERT_TRUE(kiosk.until([&] { return slider->property("currentIndex").toInt() == 1; }));
  const int popup = kiosk.router.openPopup("LoadingPopup", {}, false);
  QCoreApplication::processEvents();
  advance();
  // With a popup over the page, advance leaves the index alone.
  EXPECT_EQ(slider->property("currentIndex").toInt(), 1) << "covered: no advance";
  kiosk.router.closePopup(popup);
  QCoreApplication::processEvents();

  // A swipe to the right moves to the previous image; from the first it wraps to the last.
  QQuickItem* carousel = KioskHarness::findIn(slider, "sliderCarousel");
  // Settled means no drag, no flick, and an offset within 1e-3 of a whole image.
  auto settled = [&] {
    return !carousel->property("moving").toBool() && !carousel->property("flicking").toBool() &&
           std::abs(carousel->property("offset").toReal() - std::round(carousel->property("offset").toReal())) < 1e-3;
  };
  // Ten moves of dx/10, 10 ms apart. An ASSERT failing inside this void lambda only leaves the
  // lambda; the failure is still recorded.
  auto swipe = [&](int dx) {
    ASSERT_TRUE(kiosk.until(settled));
    QPoint at = centre(slider);
    QTest::mousePress(kiosk.window, Qt::LeftButton, {}, at);
    for (int step = 0; step < 10; ++step) QTest::mouseMove(kiosk.window, at += QPoint(dx / 10, 0), 10);
    QTest::mouseRelease(kiosk.window, Qt::LeftButton, {}, at, 10);
    ASSERT_TRUE(kiosk.until(settled));
  };
  // Past half an image, so the snap decides and not the release speed (which a loaded
  // machine cannot keep steady).
  const int far = static_cast<int>(carousel->width() * 0.7);
  swipe(far);
  // Right from image 1 goes to image 0, and right again from 0 wraps to image 2 of three.
  EXPECT_EQ(slider->property("currentIndex").toInt(), 0);
  swipe(far);
  EXPECT_EQ(slider->property("currentIndex").toInt(), 2);
  // The current dot is fully opaque and the others are at 0.4.
  EXPECT_EQ(KioskHarness::findIn(slider, "sliderDot2")->opacity(), 1.0);
  EXPECT_NEAR(KioskHarness::findIn(slider, "sliderDot0")->opacity(), 0.4, 1e-6);
  delete slider;
}

TEST_F(SharedPartsTest, BasketRowsReachTheCartForTheirRowAndSoldOutCardsSwallowTaps) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  // Records each call the row makes as text.
  RecordingCart cart;
  QQuickItem* row = make(kiosk, R"(OrderItemWidget {
    x: 10; y: 100; width: 318; index: 3
    line: ({ item: { name: "Latte", price: 5000, isPopular: false }, quantity: 2, optionPrice: 1000,
             options: [{ name: "Shot", price: 500 }, { name: "Syrup", price: 500 }] })
})");
  // The cart is set after creation, as a plain QObject pointer.
  row->setProperty("cart", QVariant::fromValue<QObject*>(&cart));
  QCoreApplication::processEvents();
  click(kiosk, KioskHarness::findIn(row, "counterPlus"));
  click(kiosk, KioskHarness::findIn(row, "counterMinus"));
  click(kiosk, KioskHarness::findIn(row, "lineRemove"));
  // Plus and minus report the item name, the sign and the row index 3 (not the quantity); remove
  // reports the name and "x".
  EXPECT_EQ(cart.calls, (QStringList{"Latte+3", "Latte-3", "Lattex"}));
  EXPECT_FALSE(KioskHarness::findIn(row, "popularLabel")->isVisible());
  EXPECT_EQ(KioskHarness::findIn(row, "lineTotal")->property("text").toString(), "11,000원");

  // The balloon opens in the window's overlay; the row holds it.
  QObject* tooltip = row->findChild<QObject*>("optionTooltip");
  ASSERT_TRUE(tooltip);
  QQuickItem* link = KioskHarness::findIn(row, "optionsLink");
  // Hidden until the link is tapped; each tap toggles it.
  EXPECT_FALSE(tooltip->property("visible").toBool());
  click(kiosk, link);
  EXPECT_TRUE(tooltip->property("visible").toBool());
  // One line per option: name, " : ", price and the won sign.
  EXPECT_TRUE(row->property("optionLines").toStringList() == (QStringList{"Shot : 500원", "Syrup : 500원"}));
  click(kiosk, link);
  EXPECT_FALSE(tooltip->property("visible").toBool());
  // Opened again, so the row is deleted with the balloon showing.
  click(kiosk, link);
  // The QPointer turns null when its object is destroyed, so this shows the balloon went with the
  // row.
  QPointer<QObject> balloon(tooltip);
  delete row;
  EXPECT_TRUE(balloon.isNull()) << "the balloon dies with its row";

  // No options hide the link, and isPopular shows the label.
  QQuickItem* plain = make(kiosk, "OrderItemWidget { line: ({ item: { name: \"Tea\", price: 1, isPopular: true }, quantity: 1, options: [] }) }");
  EXPECT_FALSE(KioskHarness::findIn(plain, "optionsLink")->isVisible());
  EXPECT_TRUE(KioskHarness::findIn(plain, "popularLabel")->isVisible());
  delete plain;

  for (bool soldOut : {false, true}) {
    SCOPED_TRACE(soldOut ? "sold out" : "on sale");
    // The inner MouseArea counts taps under the card.
    QQuickItem* card = make(kiosk, QByteArray("MenuItemWrapper { x: 400; y: 10; property int taps: 0; isSoldOut: ") +
                                       (soldOut ? "true" : "false") +
                                       "\n Rectangle { width: 160; height: 230; MouseArea { anchors.fill: parent; onClicked: taps += 1 } } }");
    QCoreApplication::processEvents();
    click(kiosk, card);
    // When sold out the tap never reaches the content, and the cover shows.
    EXPECT_EQ(card->property("taps").toInt(), soldOut ? 0 : 1);
    EXPECT_EQ(KioskHarness::findIn(card, "soldOutCover")->isVisible(), soldOut);
    delete card;
  }
}

TEST_F(SharedPartsTest, ClearBasketQuestionByLook) {
  struct Case {
    bool horizontal;
    const char* button;
    bool withAction;
    QStringList cartCalls;
    int actionRuns;
    bool closes;
  };
  // In the horizontal look, confirm clears the cart, closes, and does not run the action. In the
  // vertical look, confirm runs only the action, if one is set, and stays open. Cancel closes in
  // both looks and touches neither the cart nor the action.
  const std::vector<Case> cases = {
      {true, "clearCartConfirm", true, {"clear"}, 0, true},
      {false, "clearCartConfirm", true, {}, 1, false},
      {false, "clearCartConfirm", false, {}, 0, false},
      {true, "clearCartCancel", false, {}, 0, true},
      {false, "clearCartCancel", true, {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.horizontal ? "horizontal " : "vertical ") + c.button + (c.withAction ? " with action" : ""));
    KioskHarness kiosk;
    // Set before start, so the popup takes the look when it is made.
    kiosk.app.setHorizontalLayout(c.horizontal);
    ASSERT_TRUE(start(kiosk));
    kiosk.router.replace("CartRouteWrapper");
    RecordingCart cart;
    int runs = 0;
    QVariantMap props{{"cart", QVariant::fromValue<QObject*>(&cart)}};
    const int handle = kiosk.router.openPopup("ClearCartPopup", props);
    ASSERT_TRUE(kiosk.until([&] { return kiosk.find(c.button) && kiosk.find(c.button)->isVisible(); }));
    // The popup item is two levels above its box.
    QQuickItem* popup = kiosk.find("clearCartBox")->parentItem()->parentItem();
    if (c.withAction) {
      // The function finds the global "runs" only when it is called, so the global can be set
      // after the function is evaluated.
      QJSValue action = kiosk.qml->evaluate("(function() { runs.count += 1 })");
      QJSValue counter = kiosk.qml->newObject();
      counter.setProperty("count", 0);
      kiosk.qml->globalObject().setProperty("runs", counter);
      popup->setProperty("confirmAction", QVariant::fromValue(action));
      click(kiosk, kiosk.find(c.button));
      // Read right after the tap, since the counter lives in the engine.
      runs = counter.property("count").toInt();
    } else {
      click(kiosk, kiosk.find(c.button));
    }
    kiosk.until([&] { return false; }, 20);
    EXPECT_EQ(cart.calls, c.cartCalls);
    EXPECT_EQ(runs, c.actionRuns);
    // Closed exactly when the handle is no longer open.
    EXPECT_EQ(!kiosk.router.isOpen(handle), c.closes);
  }
}

TEST_F(SharedPartsTest, LanguagePopupOffersOnlyTheStoresLanguages) {
  KioskHarness kiosk;
  // Japanese is current, but the settings below will not offer it.
  kiosk.admin.language = Languages::ja;  // current, though no longer offered
  ASSERT_TRUE(start(kiosk));
  // Only exact codes map: KOR and ENG become ko and en, while jpn and CHINESE are dropped.
  setKioskSettings(kiosk, {{"kiosk.supportedLanguage", "KOR,ENG,jpn,CHINESE"}});
  kiosk.router.replace("HomeRouteWrapper");
  const int handle = kiosk.router.openPopup("SelectLangPopup");
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("langRow_ja") && kiosk.find("langRow_ja")->isVisible(); }));
  QQuickItem* popup = kiosk.find("langBox")->parentItem()->parentItem();
  // The popup starts on the current language, even though it is no longer offered.
  EXPECT_EQ(popup->property("chosen").toString(), "ja") << "the current language at opening";
  EXPECT_TRUE(kiosk.find("langRadio_ja")->property("value").toBool());
  EXPECT_EQ(popup->property("offered").toStringList(), (QStringList{"ko", "en"})) << "exact codes only";
  // A language not offered is shown greyed, an offered one dark.
  EXPECT_EQ(kiosk.find("langName_zh")->property("color").value<QColor>(), QColor("#C3C3C3"));
  EXPECT_EQ(kiosk.find("langName_en")->property("color").value<QColor>(), QColor("#3E3E3E"));

  // Neither the greyed row nor its radio changes the choice; an offered row does.
  click(kiosk, kiosk.find("langRow_zh"));
  click(kiosk, kiosk.find("langRadio_zh"));
  EXPECT_EQ(popup->property("chosen").toString(), "ja") << "a grey row or radio is inert";
  click(kiosk, kiosk.find("langRow_en"));
  EXPECT_EQ(popup->property("chosen").toString(), "en");
  EXPECT_TRUE(kiosk.find("langRadio_en")->property("value").toBool());

  // (3, 3) lies outside the box. The tap closes the popup and leaves the admin language unchanged.
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.isOpen(handle); })) << "an outside tap closes it";
  EXPECT_EQ(kiosk.admin.language, Languages::ja) << "without a change";

  const int again = kiosk.router.openPopup("SelectLangPopup");
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("langConfirm") && kiosk.find("langConfirm")->isVisible(); }));
  // Confirm also closes the popup; the chosen language is not checked here.
  click(kiosk, kiosk.find("langConfirm"));
  ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.isOpen(again); })) << "confirm closes";
}

TEST_F(SharedPartsTest, PausePopupIgnoresOutsideTapsAndBack) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  kiosk.router.replace("HomeRouteWrapper");
  // Opened with refusesBack set.
  const int handle = kiosk.router.openPopup("PopupAppPaused", {{"refusesBack", true}}, false);
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("pausedText") != nullptr; }));
  EXPECT_EQ(kiosk.find("pausedText")->property("text").toString(),
            "키오스크 운영이 일시 중지되었습니다.\n주문이 필요한 경우 카운터에 문의해주세요.");
  // An outside tap, Escape and a router back are each tried; the popup stays open through all
  // three.
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::keyClick(kiosk.window, Qt::Key_Escape);
  kiosk.router.back();
  QCoreApplication::processEvents();
  EXPECT_TRUE(kiosk.router.isOpen(handle));
  // closePopup returns true when it closes the handle.
  EXPECT_TRUE(kiosk.router.closePopup(handle)) << "its owner closes it";
}

TEST_F(SharedPartsTest, PointsSavedThenReceiptQuestionThenOneReceiptPopup) {
  struct Case {
    const char* press;  // nullptr: wait for the timers
    std::chrono::milliseconds pressAfter;
  };
  // Either no press, issue pressed after 3 s, or skip pressed after 9 s. Both presses come before
  // the 10 s timeout.
  const std::vector<Case> cases = {{nullptr, {}}, {"receiptIssue", std::chrono::seconds(3)}, {"receiptSkip", std::chrono::seconds(9)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press ? c.press : "no press");
    KioskHarness kiosk;
    kiosk.app.setHorizontalLayout(false);
    ASSERT_TRUE(start(kiosk));
    kiosk.router.replace("CartRouteWrapper");
    // Counts the router's entries whose component has this name.
    auto count = [&](const QString& component) {
      int n = 0;
      for (const auto& entry : kiosk.router.entries()) n += entry.component == component;
      return n;
    };
    const int checked = kiosk.router.openPopup("PopUpChecked", {}, false);
    ASSERT_TRUE(kiosk.until([&] { return kiosk.find("checkedText") != nullptr; }));
    QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(3, 3));
    // The harness timers are advanced by hand. At 999 ms the popup is still open, and one more
    // millisecond, 1000 in all, closes it.
    kiosk.timers->advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(kiosk.router.isOpen(checked)) << "outside taps and 999 ms change nothing";
    kiosk.timers->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(kiosk.router.isOpen(checked));
    // Closing it opens the receipt question exactly once.
    ASSERT_EQ(count("PopUpOrderReceiptIssue"), 1);
    ASSERT_TRUE(kiosk.until([&] { return kiosk.find("receiptSkip") && kiosk.find("receiptSkip")->isVisible(); }));
    QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(count("PopUpOrderReceiptIssue"), 1) << "an outside tap does nothing";
    if (c.press) {
      // Waiting 3 s or 9 s opens no receipt on its own. Either button swaps the question for one
      // receipt popup. The 10 s that follow must not add a second receipt.
      kiosk.timers->advance(c.pressAfter);
      EXPECT_EQ(count("PopUpk21vOrderReceipt"), 0);
      click(kiosk, kiosk.find(c.press));
      EXPECT_EQ(count("PopUpOrderReceiptIssue"), 0);
      EXPECT_EQ(count("PopUpk21vOrderReceipt"), 1);
      kiosk.timers->advance(std::chrono::seconds(10));
    } else {
      // Without a press, 9999 ms opens no receipt and 10000 ms opens one.
      kiosk.timers->advance(std::chrono::milliseconds(9999));
      EXPECT_EQ(count("PopUpk21vOrderReceipt"), 0);
      kiosk.timers->advance(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(count("PopUpOrderReceiptIssue"), 0);
    EXPECT_EQ(count("PopUpk21vOrderReceipt"), 1) << "opened once";
    // The receipt flow keeps the cart route underneath.
    EXPECT_EQ(kiosk.router.currentRouteName(), "CartRouteWrapper");
  }
}

// A label that shrinks to fit its button is drawn in the middle of the face, as one that
// fits is, not at the top of a box sized for its full size.
TEST_F(SharedPartsTest, AButtonLabelIsDrawnInTheMiddleOfItsFaceWhenShrunk) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  // The startup error popup is dismissed first, so it cannot cover the button under test.
  click(kiosk, kiosk.find("errorOk"));
  ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.topPopup(QStringLiteral("ErrorPopup")).has_value(); }));
  struct Case {
    const char* name;
    const char* text;
    int width;
    bool shrinks;
  };
  // "Go" fits a 234 px button. The longer label in a 150 px button has to shrink.
  for (const Case& c : {Case{"fits", "Go", 234, false}, Case{"shrunk", "店内でお召し上がり", 150, true}}) {
    SCOPED_TRACE(c.name);
    // White letters on the accent face over a black ground: every white pixel is the label's.
    QQuickItem* ground = make(kiosk, "Rectangle { anchors.fill: parent; color: \"black\"\n"
                                     "PrimaryButton { objectName: \"button\"; x: 100; y: 100; width: " + QByteArray::number(c.width) +
                                     "; height: 70; btnTextStyle: ThemeTextBold.k26; text: \"" + QByteArray(c.text) + "\" } }");
    ASSERT_TRUE(ground);
    QQuickItem* button = KioskHarness::findIn(ground, "button");
    int frames = 0;
    // Counts swapped frames. The connection belongs to the ground, so it ends when the ground is
    // deleted.
    QObject::connect(kiosk.window, &QQuickWindow::frameSwapped, ground, [&] { ++frames; });
    // Asks for a new frame, so the grab below happens after the button has been drawn.
    kiosk.window->update();
    ASSERT_TRUE(kiosk.until([&] { return frames >= 1; }));
    const QImage drawn = kiosk.window->grabWindow();
    const QRect face = sceneRect(button).toRect();
    QRect letters;
    // Every pixel over 230 in all three channels is joined into one bounding box, the box of the
    // letters.
    for (int y = face.top(); y <= face.bottom(); ++y) {
      for (int x = face.left(); x <= face.right(); ++x) {
        const QRgb pixel = drawn.pixel(x, y);
        if (qRed(pixel) > 230 && qGreen(pixel) > 230 && qBlue(pixel) > 230) letters |= QRect(x, y, 1, 1);
      }
    }
    ASSERT_FALSE(letters.isEmpty()) << "the label is drawn";
    // Within 3 px of the face's centre, on both axes.
    EXPECT_NEAR(letters.center().y(), face.center().y(), 3) << "letters " << letters.top() << ".." << letters.bottom();
    EXPECT_NEAR(letters.center().x(), face.center().x(), 3) << "letters " << letters.left() << ".." << letters.right();
    QQuickItem* label = nullptr;
    // The label is the QQuickText holding exactly this text; if several match, the last one wins.
    for (QQuickItem* each : button->findChildren<QQuickItem*>()) {
      if (each->inherits("QQuickText") && each->property("text").toString() == QString::fromUtf8(c.text)) label = each;
    }
    ASSERT_TRUE(label);
    const qreal size = label->property("fontInfo").value<QJSValue>().property("pixelSize").toNumber();
    // Shrunk means more than half a pixel under the scaled size 26, which allows for rounding.
    EXPECT_EQ(size < Scaler::instance()->sp(26) - 0.5, c.shrinks) << size;
    delete ground;
  }
}

TEST_F(SharedPartsTest, TheScreenCheckFindsBlankPicturesAndCutOrOverflowingTexts) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  struct Case {
    const char* name;
    QByteArray qml;
    bool faulty;
    // The smallest allowed pixel size; 0 by default, used only by the two size cases.
    qreal smallest = 0;
  };
  const std::vector<Case> cases = {
      {"fits", "Text { x: 10; y: 10; text: \"Hello\" }", false},
      {"wider than its box", "Text { x: 10; y: 10; width: 30; text: \"A rather long label\" }", true},
      // Only the store's own names may elide; an amount, a title or a label must stay whole.
      {"elided amount", "Text { x: 10; y: 10; width: 60; elide: Text.ElideRight; text: \"26,000ウォン\" }", true},
      {"elided title", "Text { x: 10; y: 10; width: 30; elide: Text.ElideRight; text: \"A rather long title\" }", true},
      {"store name elided", "Text { x: 10; y: 10; width: 30; elide: Text.ElideRight; property bool storeData: true\n"
                            "text: \"Vanilla cream cold brew\" }", false},
      {"store name that fits", "Text { x: 10; y: 10; elide: Text.ElideRight; property bool storeData: true; text: \"Latte\" }", false},
      {"amount that fits", "Text { x: 10; y: 10; elide: Text.ElideRight; text: \"9,999,900ウォン\" }", false},
      {"lines cut", "Text { x: 10; y: 10; width: 60; wrapMode: Text.WordWrap; maximumLineCount: 1; text: \"one two three four\" }", true},
      {"off screen", "Text { x: 1000; y: 10; text: \"Hello there\" }", true},
      {"outside its clipping frame", "Item { clip: true; width: 40; height: 40; Text { y: 30; text: \"Hello\" } }", true},
      {"hidden", "Text { x: 1000; visible: false; text: \"Hello there\" }", false},
      // A control does not clip: a label wider than its button spills over what lies beside.
      {"past its button", "Item { x: 10; y: 10; width: 40; height: 30; MouseArea { anchors.fill: parent }\n"
                          "Text { anchors.centerIn: parent; text: \"A rather long label\" } }", true},
      {"past its button, nested", "Item { x: 10; y: 10; width: 40; height: 30; MouseArea { anchors.fill: parent }\n"
                                  "Row { anchors.centerIn: parent; Text { text: \"A rather long label\" } } }", true},
      {"shrunk into its button", "Item { x: 10; y: 10; width: 100; height: 30; MouseArea { anchors.fill: parent }\n"
                                 "Text { anchors.fill: parent; font.pixelSize: 16; fontSizeMode: Text.HorizontalFit;\n"
                                 "minimumPixelSize: 10; text: \"A rather long label\" } }", false},
      {"elided in its button", "Item { x: 10; y: 10; width: 60; height: 30; MouseArea { anchors.fill: parent }\n"
                               "Text { anchors.fill: parent; elide: Text.ElideRight; text: \"A rather long label\" } }", true},
      {"store name elided in its card", "Item { x: 10; y: 10; width: 60; height: 30; MouseArea { anchors.fill: parent }\n"
                                        "Text { anchors.fill: parent; elide: Text.ElideRight; property bool storeData: true\n"
                                        "text: \"A rather long item name\" } }", false},
      {"shrunk under the smallest size", "Text { x: 10; y: 10; width: 40; font.pixelSize: 16; fontSizeMode: Text.HorizontalFit;\n"
                                         "minimumPixelSize: 4; text: \"A rather long label\" }", true, 10},
      {"at the smallest size", "Text { x: 10; y: 10; font.pixelSize: 10; text: \"Hello\" }", false, 10},
      // Nothing may be drawn over an amount's letters: a balloon over its first digit, a
      // label over it. Beside it, under it, a bare frame round it, or behind a barrier over
      // the whole window (a popup's) is no fault.
      {"amount under a balloon", "MoneyText { x: 100; y: 10; amount: 1234567 }\n"
                                 "Rectangle { x: 60; y: 12; width: 45; height: 40; color: \"#FFFAF8\" }", true},
      {"amount under a text", "Text { x: 10; y: 10; property bool money: true; text: \"1,234,567円\" }\n"
                              "Text { x: 12; y: 12; text: \"Large : 100,000円\" }", true},
      {"amount beside a balloon", "MoneyText { x: 100; y: 10; amount: 1234567 }\n"
                                  "Rectangle { x: 40; y: 12; width: 55; height: 40; color: \"#FFFAF8\" }", false},
      {"amount on its row's fill", "Rectangle { x: 90; y: 5; width: 300; height: 40; color: \"#F1F1F1\" }\n"
                                   "MoneyText { x: 100; y: 10; amount: 1234567 }", false},
      {"amount in a bare frame", "MoneyText { id: sum; x: 100; y: 10; amount: 1234567 }\n"
                                 "Rectangle { anchors.fill: sum; color: \"transparent\"; border.width: 1 }", false},
      {"amount behind a popup's barrier", "MoneyText { x: 100; y: 10; amount: 1234567 }\n"
                                          "Rectangle { width: 1024; height: 600; color: \"#80000000\" }\n"
                                          "Rectangle { x: 60; y: 0; width: 200; height: 100; color: \"white\" }", false},
      {"other text under a balloon", "Text { x: 10; y: 10; text: \"Latte\" }\n"
                                     "Rectangle { x: 12; y: 12; width: 45; height: 40; color: \"#FFFAF8\" }", false},
  };
  // A white 1024×600 picture with a black 60×20 block at (20, 20). The block keeps the picture
  // from being blank, so only the items are judged.
  QImage drawn(1024, 600, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  for (int y = 20; y < 40; ++y) {
    for (int x = 20; x < 80; ++x) drawn.setPixel(x, y, qRgb(0, 0, 0));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each snippet sits in an item filling the window, so its positions are window coordinates.
    QQuickItem* item = make(kiosk, "Item { anchors.fill: parent\n" + c.qml + " }");
    QCoreApplication::processEvents();
    // Returns one text per problem found; an empty list means none.
    const QStringList faults = screenshot::checkScreen(item, drawn, c.smallest);
    EXPECT_EQ(!faults.isEmpty(), c.faulty) << faults.join("; ").toStdString();
    delete item;
  }
  {
    // The fault names the text's item and its whole text, not what was drawn of it.
    QQuickItem* item = make(kiosk, "Item { anchors.fill: parent\nText { objectName: \"basketTotal\"; x: 10; y: 10; width: 60;\n"
                                   "elide: Text.ElideRight; text: \"26,000ウォン\" } }");
    QCoreApplication::processEvents();
    // The message names the item and its full text, not the elided text drawn on screen.
    EXPECT_EQ(screenshot::checkScreen(item, drawn), QStringList{"text elided: basketTotal \"26,000ウォン\""});
    delete item;
  }
  {
    // A covered amount names the amount and what covers it.
    QQuickItem* item = make(kiosk, "Item { anchors.fill: parent\nMoneyText { objectName: \"lineTotal\"; x: 100; y: 10; amount: 1234567 }\n"
                                   "Rectangle { objectName: \"toolTipBalloon\"; x: 60; y: 12; width: 45; height: 40 } }");
    QCoreApplication::processEvents();
    // Read back from the item, since MoneyText formats the amount itself.
    const QString amount = KioskHarness::findIn(item, "lineTotal")->property("text").toString();
    EXPECT_EQ(screenshot::checkScreen(item, drawn), QStringList{"amount covered: lineTotal \"" + amount + "\" under toolTipBalloon"});
    delete item;
  }
  QImage blank(1024, 600, QImage::Format_RGB32);
  blank.fill(Qt::white);
  // A null root with an all-white picture yields only "blank picture".
  EXPECT_EQ(screenshot::checkScreen(nullptr, blank), QStringList{"blank picture"});
}

// Serves one small PNG to every request on loopback, for the web images of the views.
class PictureServer : public QObject {
 public:
  // The picture is encoded once. Listening on loopback with no port given lets the system pick a
  // free one.
  PictureServer() {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QBuffer buffer(&png_);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // Waits until the headers have ended before answering.
          if (!socket->readAll().contains("\r\n\r\n")) return;
          // The reply gives the exact length and asks to close, and the socket is then closed once
          // the data has been written.
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(png_.size()) + "\r\n\r\n" + png_);
          socket->disconnectFromHost();
        });
        // Each socket frees itself once disconnected.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  // 0 when listening failed, which the test checks.
  quint16 port() const { return server_.serverPort(); }

 private:
  QTcpServer server_;
  QByteArray png_;
};

// Sends the host "pictures.example.com" to the loopback server and every other host to a
// closed loopback port, so the views load web images without leaving the machine.
class LoopbackNetwork : public QNetworkAccessManager {
 public:
  explicit LoopbackNetwork(quint16 port, QObject* parent) : QNetworkAccessManager(parent), port_(port) {}

 protected:
  QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
    QNetworkRequest local(request);
    QUrl url = request.url();
    const bool served = url.host() == QLatin1String("pictures.example.com");
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(served ? port_ : 1);
    local.setUrl(url);
    return QNetworkAccessManager::createRequest(op, local, data);
  }

 private:
  quint16 port_;
};

class LoopbackFactory : public QQmlNetworkAccessManagerFactory {
 public:
  explicit LoopbackFactory(quint16 port) : port_(port) {}
  // The engine's parent object owns each manager made here.
  QNetworkAccessManager* create(QObject* parent) override { return new LoopbackNetwork(port_, parent); }

 private:
  quint16 port_;
};

TEST_F(SharedPartsTest, WebPicturesLoadAndUnreachableOnesFallBackWithoutHanging) {
  // One server answers every case.
  PictureServer server;
  ASSERT_NE(server.port(), 0);
  struct Case {
    const char* name;
    const char* logo;
    bool placeholder;
  };
  // A host named just "pictures" is not the served host, so it goes to the closed port; an empty
  // address shows the placeholder too.
  const std::vector<Case> cases = {
      {"served", "https://pictures.example.com/logo.png", false},
      {"unreachable", "https://gone.example.com/logo.png", true},
      {"malformed", "https://pictures/logo.png", true},
      {"empty", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KioskHarness kiosk;
    // The factory is not owned by the engine. Local objects are destroyed in reverse order, so the
    // factory would go before the harness; the engine is therefore dropped at the end of each case
    // while the factory still exists.
    LoopbackFactory factory(server.port());
    // Started directly, so the factory is set before the window is waited for and before anything
    // can fetch a picture.
    ASSERT_TRUE(kiosk.start());
    kiosk.qml->setNetworkAccessManagerFactory(&factory);
    ASSERT_TRUE(kiosk.until([&] { return kiosk.window->isExposed(); }));
    setKioskSettings(kiosk, {{"kiosk.imageUrl.logo1", c.logo},
                             {"kiosk.imageUrl.intro1", "https://pictures.example.com/1.png"},
                             {"kiosk.imageUrl.intro2", "https://gone.example.com/2.png"}});
    QQuickItem* logo = make(kiosk, "StoreLogoWidget {}");
    QQuickItem* picture = KioskHarness::findIn(logo, "storeLogo");
    // Waits until loading ends either way, so an unreachable address must end in an error rather
    // than keep loading.
    ASSERT_TRUE(kiosk.until([&] { return picture->property("status").toInt() != 2; }));  // not Loading
    EXPECT_EQ(KioskHarness::findIn(logo, "storeLogoPlaceholder")->isVisible(), c.placeholder);
    delete logo;

    QQuickItem* slider = make(kiosk, "AdSliderWidget {}");
    // Both addresses are kept although one cannot be reached: images are chosen by the form of the
    // address alone.
    EXPECT_EQ(slider->property("images").toList().size(), 2);
    ASSERT_TRUE(kiosk.until([&] {
      int ready = 0;
      // Status 1 is Ready; the served picture should reach it.
      for (QQuickItem* image : KioskHarness::findIn(slider, "sliderCarousel")->childItems()) {
        ready += image->property("status").toInt() == 1;  // Ready
      }
      return ready >= 1;
    }));
    delete slider;
    // Drops the engine while the factory still exists.
    kiosk.qml.reset();
  }
}

}  // namespace
}  // namespace kiosk
