// Renders one screen of the kiosk offscreen, at its layout's design size, to a PNG.
//
//   kiosk-screenshot --screen NAME --layout h|v --lang ko|en|ja|zh --out FILE [--fixture F] [--check]
//   kiosk-screenshot --list
//   kiosk-screenshot --layouts-of NAME     (a screen's "layouts" list, else "h v")
//
// Screens are listed in app/screens.json (name → route, optional service page and popup with
// their props; "pageV"/"popupV" name the vertical layout's own).
// The engine is scripted: the fixture's {"answers": {command: response}} are its answers,
// a screen's "hold" commands never answer, every other command answers 501. Bad arguments exit 2 and write nothing. With --check the
// picture is still written, and a blank picture, a cut or overflowing text (past its box,
// the window or its control), an elided text that is not the store's own data, an amount with
// something drawn over it (ScreenCheck.h) or a text under the theme's smallest size exits 3,
// each fault on a line naming the screen.
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QtQml/qqmlextensionplugin.h>
#include <iostream>

#include "HorizontalParts.h"
#include "KioskFonts.h"
#include "ScreenCheck.h"
#include "controllers/CartController.h"
#include "controllers/LoginController.h"
#include "intl/AppIntl.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"
#include "testing/HorizontalFixture.h"
#include "testing/KioskHarness.h"

Q_IMPORT_QML_PLUGIN(KioskPlugin)

namespace {

int fail(const std::string& message) {
  std::cerr << "kiosk-screenshot: " << message << "\n";
  return 2;
}

QJsonObject screens() {
  QFile file(QStringLiteral(":/kiosk/screens.json"));
  file.open(QIODevice::ReadOnly);
  return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  kiosk::installFontFallbacks();
  kiosk::AppLog::setEnabled(false);

  QCommandLineParser parser;
  parser.addOptions({{"screen", "Screen name", "NAME"}, {"layout", "h or v", "LAYOUT"},
                     {"lang", "ko, en, ja or zh", "CODE"}, {"out", "PNG file", "FILE"},
                     {"fixture", "Engine answers (JSON)", "F"}, {"list", "List the screens"},
                     {"check", "Fail on a blank picture or cut or overflowing text"},
                     {"layouts-of", "The layouts a screen is shown in (its \"layouts\", else h v)", "NAME"}});
  if (!parser.parse(app.arguments())) return fail(parser.errorText().toStdString());
  const QJsonObject all = screens();
  if (parser.isSet("list")) {
    for (const QString& name : all.keys()) std::cout << name.toStdString() << "\n";
    return 0;
  }
  if (parser.isSet("layouts-of")) {
    const QJsonObject screen = all.value(parser.value("layouts-of")).toObject();
    const QStringList layouts = screen.contains("layouts") ? screen.value("layouts").toVariant().toStringList()
                                                           : QStringList{"h", "v"};
    std::cout << layouts.join(' ').toStdString() << "\n";
    return 0;
  }
  const QString name = parser.value("screen"), layout = parser.value("layout");
  const QString lang = parser.value("lang"), out = parser.value("out");
  if (!all.contains(name)) return fail("unknown screen '" + name.toStdString() + "'");
  if (layout != "h" && layout != "v") return fail("layout must be h or v");
  if (!kiosk::supportedLocales().contains(lang)) return fail("language must be ko, en, ja or zh");
  if (out.isEmpty()) return fail("--out FILE is required");

  const QJsonObject screen = all.value(name).toObject();
  kiosk::HorizontalParts::setMotion(false);
  kiosk::testing::KioskHarness kiosk;
  if (parser.isSet("fixture")) {
    QFile fixture(parser.value("fixture"));
    if (!fixture.open(QIODevice::ReadOnly)) return fail("cannot read the fixture");
    try {
      kiosk.engine.loadFixture(pelmo::Json::parse(fixture.readAll().toStdString()));
    } catch (const std::exception&) {
      return fail("the fixture is not JSON");
    }
  }
  // Engine answers of the screen itself ("answers": {command: response, or a list of
  // responses given in turn}), queued once, before the first call can ask for them.
  if (screen.contains("answers")) {
    const pelmo::Json answers = pelmo::Json::parse(QJsonDocument(screen.value("answers").toObject()).toJson().toStdString());
    for (const auto& [method, response] : answers.items()) {
      if (!response.is_array()) kiosk.engine.answer(QString::fromStdString(method), response);
      else for (const pelmo::Json& each : response) kiosk.engine.answer(QString::fromStdString(method), each);
    }
  }
  // Commands whose answers never come ("hold": [command, ...]): the screen shows what it
  // shows while it waits, as the root page does before the engine answers its first call.
  for (const QJsonValue& each : screen.value("hold").toArray())
    kiosk.engine.holdAnswersOf(each.toString());
  const bool horizontal = layout == "h";
  kiosk::AppLayout::setHorizontalLayout(horizontal);
  kiosk.admin.language = kiosk::strToLanguages(
      QMap<QString, QString>{{"ko", "KOR"}, {"en", "ENG"}, {"ja", "JPN"}, {"zh", "CHN"}}.value(lang));
  kiosk::AppIntl::loadNow(lang);
  kiosk.admin.deviceSize = kiosk::Constants::availableDeviceSizes().at(horizontal ? 0 : 1);
  {
    // The admin pages reload the controller from the settings: they name this language and
    // layout, and a sample store.
    kiosk::AppSettingsMd settings;
    settings.localeSettings.language = kiosk::settingsCode(kiosk.admin.language);
    settings.kioskSettings.screenType = horizontal ? QStringLiteral("1") : QStringLiteral("0");
    settings.kioskSettings.returnTime = QStringLiteral("90");
    settings.kioskSettings.supportedLanguage = QStringLiteral("KOR,ENG");
    settings.kioskSettings.pagerNumberStart = QStringLiteral("1");
    settings.kioskSettings.pagerNumberEnd = QStringLiteral("999");
    settings.kioskSettings.pointType = QStringLiteral("1");
    settings.storeSettings.name = QStringLiteral("Sample Store");
    settings.storeSettings.ceoName = QStringLiteral("Kim Minsu");
    settings.storeSettings.businessRegistrationNumber = QStringLiteral("123-45-67890");
    settings.storeSettings.primaryAddress = QStringLiteral(R"({"primary":"12 Sample-ro","detail":"3F"})");
    settings.printerSettings.receiptType = QStringLiteral("SERIAL");
    settings.posSettings.storeTerminalName = QStringLiteral("Kiosk 1");
    kiosk::TenderListPaymentMethodsRes card;
    card.paymentMethodCode = QStringLiteral("CARD");
    card.paymentMethodName = QStringLiteral("Card");
    settings.paymentsSettings.payments = {card};
    kiosk::Action update = kiosk::UpdatePelmoStateAction{std::nullopt, settings};
    kiosk.store->dispatch(std::move(update));
    kiosk.admin.setOfferedLanguages(settings.kioskSettings.supportedLanguage);  // as the admin's init
  }
  if (!kiosk.start()) return fail("the root view did not load");

  kiosk::testing::horizontal::applyBefore(kiosk, screen);
  // Kiosk settings of the screen ("settings": {key: value}) over the defaults, and its menu
  // ("categories", "items": engine maps), as the start-up loads would leave them.
  if (screen.contains("settings")) {
    kiosk::AppSettingsMd settings;
    pelmo::Json flat = settings.kioskSettings.toJson();
    const pelmo::Json given = pelmo::Json::parse(QJsonDocument(screen.value("settings").toObject()).toJson().toStdString());
    for (const auto& [key, value] : given.items()) flat[key] = value;
    settings.kioskSettings = kiosk::KioskSettings::fromJson(flat);
    QCoro::waitFor(kiosk.store->dispatch(kiosk::UpdatePelmoStateAction{std::nullopt, settings}));
  }
  if (screen.contains("categories") || screen.contains("items")) {
    kiosk::UpdateMenuStateAction menu;
    try {
      if (screen.contains("categories")) {
        QList<kiosk::CategoryMd> categories{kiosk::CategoryMd::all()};
        for (const auto& map : pelmo::Json::parse(QJsonDocument(screen.value("categories").toArray()).toJson().toStdString()))
          categories << kiosk::CategoryMd::fromJson(map);
        menu.categories = categories;
      }
      if (screen.contains("items")) {
        QList<kiosk::ItemMd> items;
        for (const auto& map : pelmo::Json::parse(QJsonDocument(screen.value("items").toArray()).toJson().toStdString()))
          items << kiosk::ItemMd::fromJson(map);
        menu.items = items;
      }
    } catch (const std::exception& error) {
      return fail(std::string("bad menu in the catalogue: ") + error.what());
    }
    QCoro::waitFor(kiosk.store->dispatch(std::move(menu)));
  }
  // Basket lines ("basket": [{"entry", "qty", "groups", "options"}]), put in the cart as the
  // item-option popup would.
  if (screen.contains("basket")) {
    try {
      for (const QJsonValue& each : screen.value("basket").toArray()) {
        const QJsonObject wanted = each.toObject();
        kiosk::ItemMd line = kiosk::ItemMd::fromJson(pelmo::Json::parse(QJsonDocument(wanted.value("entry").toObject()).toJson().toStdString()));
        line.qty = wanted.value("qty").toDouble(1);
        for (const QJsonValue& group : wanted.value("groups").toArray())
          line.selectedOptionCategories << kiosk::OptionCategory::fromJson(pelmo::Json::parse(QJsonDocument(group.toObject()).toJson().toStdString()));
        for (const QJsonValue& option : wanted.value("options").toArray())
          line.addOption(kiosk::ItemOptionMd::fromJson(pelmo::Json::parse(QJsonDocument(option.toObject()).toJson().toStdString())));
        kiosk::CartController::to().addItemToBasket(line, line.qty, std::nullopt, true);
      }
    } catch (const std::exception& error) {
      return fail(std::string("bad basket in the catalogue: ") + error.what());
    }
  }
  // The login page's state ("login": {"stores": [...], "terminals": [...], "keyboard": 0|1}),
  // as the pairing steps and a tapped field would leave it.
  if (screen.contains("login")) {
    const QJsonObject state = screen.value("login").toObject();
    kiosk::LoginController& login = kiosk::LoginController::to();
    login.ensureKeyboards();
    if (state.contains("stores"))
      login.onShowStores(pelmo::Json::parse(QJsonDocument(state.value("stores").toArray()).toJson().toStdString()));
    if (state.contains("terminals"))
      login.onShowTerminals(pelmo::Json::parse(QJsonDocument(state.value("terminals").toArray()).toJson().toStdString()));
    if (state.contains("keyboard")) login.setOpenKeyboardIndex(state.value("keyboard").toInt());
  }
  const QString route = screen.value("route").toString();
  if (route == "AdminRouteWrapper") {
    kiosk.adminPin = QStringLiteral("screenshot");
    kiosk.access->unlock(kiosk.adminPin);
  }
  if (route != "HomeRoute" && kiosk.router.currentRouteName() != route && !kiosk.router.replace(route)) return fail("cannot open the route " + route.toStdString());
  // A layout's own page or popup ("pageV", "popupV") stands in for the shared name.
  const auto forLayout = [&](const QString& key) {
    const QString own = key + QStringLiteral("V");
    return (!horizontal && screen.contains(own) ? screen.value(own) : screen.value(key)).toString();
  };
  if (screen.contains("page")) {
    kiosk.router.pushServicePage(forLayout("page"), screen.value("pageProps").toObject().toVariantMap());
  }
  if (screen.contains("popup")) {
    kiosk.router.openPopup(forLayout("popup"), screen.value("props").toObject().toVariantMap(), true);
  }
  const QSize design = horizontal ? QSize(1024, 600) : QSize(1080, 1920);
  int frames = 0;
  QObject::connect(kiosk.window, &QQuickWindow::frameSwapped, [&] { ++frames; });
  kiosk.window->update();  // a still screen drawn before the count started draws once more
  if (!kiosk.until([&] { return kiosk.window->size() == design && frames >= 1; }, 10000)) {
    return fail("the screen did not settle");
  }
  QString missing;
  if (!kiosk::testing::horizontal::applyAfter(kiosk, screen, &missing, true)) return fail("nothing to tap: " + missing.toStdString());
  // One more frame after the start hooks (texts, prompts) have run. A screen that leads on
  // by itself after a moment (a notice that gives way to the next popup) names a shorter
  // "advance" in milliseconds, so the picture shows it rather than its successor.
  kiosk.timers->advance(std::chrono::milliseconds(screen.value("advance").toInt(1000)));
  QCoreApplication::processEvents();
  // Controls fade to the values loaded meanwhile (200 ms animations).
  kiosk.until([] { return false; }, 300);
  const int drawn = frames;
  kiosk.window->update();
  kiosk.until([&] { return frames > drawn; }, 2000);
  QImage image = kiosk.window->grabWindow();
  if (image.size() != design) image = image.scaled(design);
  if (!image.save(out, "PNG")) return fail("cannot write " + out.toStdString());
  if (parser.isSet("check")) {
    // The theme's smallest text size (10 design units) is the least a text may shrink to.
    const QStringList faults = kiosk::screenshot::checkScreen(kiosk.window->contentItem(), image, 10.0);
    const std::string shown = QStringLiteral("%1 (%2, %3)").arg(name, layout, lang).toStdString();
    for (const QString& fault : faults) std::cerr << shown << ": " << fault.toStdString() << "  [" << out.toStdString() << "]\n";
    if (!faults.isEmpty()) return 3;
  }
  return 0;
}
