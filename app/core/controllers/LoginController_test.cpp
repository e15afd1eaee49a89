// The login controller on a scripted engine: keyboards of the layout in force, the login
// press with its local file, and the log-out.
#include "controllers/LoginController.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "DataFolder.h"
#include "boxes/LocalBoxClient.h"
#include "controllers/AdminController.h"
#include "platform/PlatformInfo.h"
#include "testing/AppFixture.h"

namespace kiosk {
namespace {

using namespace kiosk::testing;

// A login form whose validation the test decides, as a page's form answers it.
class StubForm : public QObject {
  Q_OBJECT
 public:
  bool passes = true;
  int asked = 0;
  // Returns bool, so validateForm reads it through its bool branch.
  Q_INVOKABLE bool validate() {
    ++asked;
    return passes;
  }
};

class LoginControllerTest : public ::testing::Test {
 protected:
  // Each test writes into its own temporary documents folder.
  void SetUp() override {
    pelmo::DataFolder::set(documents.path().toStdString());
    AppLog::setEnabled(true);  // every line is built, so a leaked secret would show
  }
  // Restores the layout, platform override, data folder and logging that tests change, so each
  // test starts horizontal.
  void TearDown() override {
    AppLayout::setHorizontalLayout(true);
    PlatformInfo::overrideWindows(std::nullopt);
    pelmo::DataFolder::set({});
    AppLog::setEnabled(false);
  }

  QString localFileText() const {
    QFile file(documents.filePath("update.ini.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
  }
  // The file's content decoded twice: the JSON string, then the object inside it.
  pelmo::Json localChoice() const {
    // Parses with exceptions off; anything but a JSON string maps to a marker that no expected
    // choice equals.
    const pelmo::Json outer = pelmo::Json::parse(localFileText().toStdString(), nullptr, false);
    if (!outer.is_string()) return pelmo::Json("not a string");
    return pelmo::Json::parse(outer.get<std::string>(), nullptr, false);
  }
  // True when a log line or a file of the documents or box folders holds the text.
  bool anywhere(const QString& secret) const {
    // Searches the captured log lines (text and tag) and, recursively, every file in the documents
    // and box folders.
    for (const auto& line : app.logs) {
      if (line.text.contains(secret) || line.tag.contains(secret)) return true;
    }
    for (const QString& folder : {documents.path(), app.boxes.path()}) {
      QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
      while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret.toUtf8())) return true;
      }
    }
    return false;
  }
  static void type(OnScreenKeyboard* keyboard, const QString& text) {
    // One press per character, as a user tapping keys.
    for (QChar c : text) keyboard->onCharPress(QString(c));
  }

  QTemporaryDir documents;
  AppFixture app;
};

TEST_F(LoginControllerTest, TheLayoutInForceDecidesWhichKeyboardPairExists) {
  for (bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal);
    AppLayout::setHorizontalLayout(horizontal);
    LoginController login;
    // After construction, only the pair of the layout in force exists.
    EXPECT_EQ(login.idKeyboardH != nullptr, horizontal);
    EXPECT_EQ(login.passwordKeyboardH != nullptr, horizontal);
    EXPECT_EQ(login.idKeyboardV != nullptr, !horizontal);
    EXPECT_EQ(login.passwordKeyboardV != nullptr, !horizontal);
    if (horizontal) {
      // The horizontal model types labels as given, so the lower-case letters stay lower.
      type(login.idKeyboardH, "cafe1");  // the horizontal keyboard has no lower case
      type(login.passwordKeyboardH, "S3CRET");
      EXPECT_EQ(login.loginId, "cafe1");
    } else {
      type(login.idKeyboardV, "cafe");
      // Shift affects only the id keyboard, so x1 is typed as X1 while the password keyboard keeps
      // typing lower case.
      login.idKeyboardV->shift();
      type(login.idKeyboardV, "x1");
      type(login.passwordKeyboardV, "s3cret");
      EXPECT_EQ(login.loginId, "cafeX1");
      EXPECT_EQ(login.password, "s3cret");
    }

    // A page of the other layout makes its own pair when it starts; the first pair stays.
    AppLayout::setHorizontalLayout(!horizontal);
    // The other layout's pair is made alongside the first, which is kept.
    login.ensureKeyboards();
    EXPECT_TRUE(login.idKeyboardH && login.passwordKeyboardH && login.idKeyboardV &&
                login.passwordKeyboardV);
    KeyboardController* keptH = login.idKeyboardH;
    // A second call under the same layout makes nothing, so the pointer is unchanged.
    login.ensureKeyboards();
    EXPECT_EQ(login.idKeyboardH, keptH);
  }
}

TEST_F(LoginControllerTest, LoginSendsValidCredentialsWithoutWaitingAndAlwaysWritesTheChoice) {
  struct Case {
    const char* name;
    QString id, password;
    std::optional<bool> formPasses;  // none: the built-in rule (both fields filled)
    bool choose;
    bool sends;
    pelmo::Json file;
  };
  // No choice writes nulls. An empty password fails the built-in rule, so nothing is sent, yet the
  // choice is still written. A refusing form stops the send even with both fields filled, and a
  // passing form sends even empty fields.
  const Case cases[] = {
      {"nothing chosen", "CAFE1", "PW9911", std::nullopt, false, true,
       {{"storeId", nullptr}, {"terminalId", nullptr}}},
      {"chosen", "CAFE1", "PW9911", std::nullopt, true, true,
       {{"storeId", "S7"}, {"terminalId", 42}}},
      {"empty password", "CAFE1", "", std::nullopt, true, false,
       {{"storeId", "S7"}, {"terminalId", 42}}},
      {"form refuses", "CAFE1", "PW9911", false, false, false,
       {{"storeId", nullptr}, {"terminalId", nullptr}}},
      {"form passes", "", "", true, false, true, {{"storeId", nullptr}, {"terminalId", nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoginController login;
    StubForm form;
    form.passes = c.formPasses.value_or(true);
    if (c.formPasses) login.setFormKey(&form);
    type(login.idKeyboardH, c.id);
    type(login.passwordKeyboardH, c.password);
    if (c.choose) {
      // The store arrives as a QVariantMap and the terminal as Json; storeId is read from the
      // store and terminalId from the terminal, which gives S7 and 42.
      login.onSelectedStore(QVariantMap{{"storeId", "S7"}, {"name", "Seven"}});
      login.onSelectedTerminal(pelmo::Json{{"storeId", "S7"}, {"terminalId", 42}});
    }
    // Held answers keep setAuth unresolved, so the file is checked before any reply.
    app.engine.holdAnswers();
    const int before = app.count("sync.setAuth");
    login.onLogin();
    // Not awaited: the file is there while the credentials are still on their way.
    EXPECT_EQ(localChoice(), c.file);
    EXPECT_EQ(app.count("sync.setAuth") - before, c.sends ? 1 : 0);
    if (c.sends) {
      const pelmo::Json sent = *app.paramsOf("sync.setAuth", before);
      EXPECT_EQ(sent["loginId"], c.id.toStdString());
      EXPECT_EQ(sent["password"], c.password.toStdString());
      EXPECT_EQ(sent["userType"], "store");
    }
    if (c.formPasses) EXPECT_EQ(form.asked, 1);
    // Releasing and settling finish this case's pending dispatch before the next case's controller
    // is made.
    app.engine.releaseAnswers();
    app.settle();
  }
  // The password typed in the cases appears in no log line and no file.
  EXPECT_FALSE(anywhere("PW9911"));
}

TEST_F(LoginControllerTest, AnUnwritableFolderIsLoggedAndTheLoginGoesOn) {
  // A folder that does not exist makes QSaveFile fail to open, which storeJsonData logs.
  pelmo::DataFolder::set((documents.path() + "/missing/deeper").toStdString());
  LoginController login;
  type(login.idKeyboardH, "A");
  type(login.passwordKeyboardH, "B");
  login.onLogin();
  // The credentials are dispatched before the file is written, so the write failure does not stop
  // them.
  EXPECT_EQ(app.count("sync.setAuth"), 1);
  EXPECT_GE(app.errorLines(), 1);
  app.settle();
}

TEST_F(LoginControllerTest, LogOutEmptiesEverythingThenSendsEmptyCredentialsAndShowsTheLoginPage) {
  AppLayout::setHorizontalLayout(false);
  PlatformInfo::overrideWindows(false);
  auto admin = std::make_shared<AdminController>();
  // Registered in the container so that logOutTask finds it and clears its payment methods.
  Container::global().put<AdminController>(admin);
  admin->paymentMethods = {TenderListPaymentMethodsRes::fromJson(paymentMethod("CARD01"))};
  LocalBoxClient::setPort("/dev/ttyS3");
  LocalBoxClient::setSoundOn(false);
  LocalBoxClient::setBaudRate("115200");
  LocalBoxClient::setMotionGraphic("profile");
  LocalBoxClient::setMotionGraphicImg("img.gif");
  app.router.replace("AdminRouteWrapper");  // refused without a pass; the home page stays
  // Recorded so the failed log-out below can be shown to leave the route unchanged.
  const QString startRoute = app.router.currentRouteName();

  LoginController& login = LoginController::to();
  type(login.idKeyboardV, "cafe1");
  type(login.passwordKeyboardV, "pw77");
  login.onShowStores(pelmo::Json::array({{{"storeId", "S1"}}}));
  login.onShowTerminals(pelmo::Json::array({{{"terminalId", "T1"}}}));
  login.onSelectedStore(pelmo::Json{{"storeId", "S1"}});
  login.onSelectedTerminal(pelmo::Json{{"terminalId", "T1"}});
  // The login writes the local file that the log-out must leave in place.
  login.onLogin();
  app.settle();
  ASSERT_TRUE(QFile::exists(documents.filePath("update.ini.json")));

  // A failed clear changes nothing.
  app.engine.answer("sync.clearAuth", failure(500, "no"));
  // drive runs the task to its end, so the checks see the state after the failed clear.
  app.drive(login.logOutTask());
  EXPECT_EQ(login.loginId, "cafe1");
  EXPECT_TRUE(login.showStores && login.showTerminals && login.hasSelectedStore());
  EXPECT_EQ(admin->paymentMethods.size(), 1);
  EXPECT_EQ(LocalBoxClient::getPort(), "/dev/ttyS3");
  EXPECT_EQ(app.router.currentRouteName(), startRoute);
  const int authsBefore = app.count("sync.setAuth");

  app.engine.replace("sync.clearAuth", ok());
  // setAuth is made to fail, yet the log-out still completes and routes to the login page.
  app.engine.replace("sync.setAuth", failure(400, "empty"));
  app.drive(login.logOutTask());
  // Index 1 is the second clearAuth call, the successful one; its parameters are the empty object.
  EXPECT_EQ(app.paramsOf("sync.clearAuth", 1), pelmo::Json::object());
  EXPECT_EQ(login.loginId, "");
  EXPECT_EQ(login.password, "");
  EXPECT_EQ(login.idKeyboardV->typedText, "");
  EXPECT_EQ(login.passwordKeyboardV->typedText, "");
  EXPECT_FALSE(login.showStores || login.showTerminals || login.hasSelectedStore() ||
               login.hasSelectedTerminal());
  EXPECT_TRUE(login.stores.empty() && login.terminals.empty());
  EXPECT_TRUE(admin->paymentMethods.isEmpty());
  // clearAll puts the boxes back to their defaults: the default port, sound on and no baud rate.
  EXPECT_EQ(LocalBoxClient::getPort(), LocalBoxClient::defaultPort());
  EXPECT_TRUE(LocalBoxClient::getSoundOn());
  EXPECT_FALSE(LocalBoxClient::getBaudRate().has_value());
  // Exactly one more setAuth: the empty credentials.
  ASSERT_EQ(app.count("sync.setAuth"), authsBefore + 1);
  const pelmo::Json empty = *app.paramsOf("sync.setAuth", authsBefore);
  EXPECT_EQ(empty["loginId"], "");
  EXPECT_EQ(empty["password"], "");
  EXPECT_EQ(empty["userType"], "store");
  EXPECT_EQ(app.router.currentRouteName(), "LoginRouteWrapper");
  // Nothing on disk is deleted.
  EXPECT_TRUE(QFile::exists(documents.filePath("update.ini.json")));
  // Neither the files nor the logs ever held the password.
  EXPECT_FALSE(anywhere("pw77"));
}

}  // namespace
}  // namespace kiosk

#include "LoginController_test.moc"
