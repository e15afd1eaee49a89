// Renders one screen of the kiosk offscreen, at its layout's design size, to a PNG.
//
//   kiosk-screenshot --screen NAME --layout h|v --lang ko|en|ja|zh --out FILE [--fixture F] [--check]
//   kiosk-screenshot --list
//   kiosk-screenshot --layouts-of NAME     (a screen's "layouts" list, else "h v")
//
// Screens are listed in app/screens.json (name → route, optional popup and its props).
// The engine is scripted: the fixture's {"answers": {command: response}} are its answers,
// every other command answers 501. Bad arguments exit 2 and write nothing. With --check the
// picture is still written, and a blank picture or a cut or overflowing text exits 3.
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtQml/qqmlextensionplugin.h>
#include <iostream>

#include "KioskFonts.h"
#include "ScreenCheck.h"
#include "intl/AppIntl.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"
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
  const bool horizontal = layout == "h";
  kiosk::AppLayout::setHorizontalLayout(horizontal);
  kiosk.admin.language = kiosk::strToLanguages(
      QMap<QString, QString>{{"ko", "KOR"}, {"en", "ENG"}, {"ja", "JPN"}, {"zh", "CHN"}}.value(lang));
  kiosk::AppIntl::loadNow(lang);
  if (!kiosk.start()) return fail("the root view did not load");

  const QString route = screen.value("route").toString();
  if (route == "AdminRouteWrapper") {
    kiosk.adminPin = QStringLiteral("screenshot");
    kiosk.access->unlock(kiosk.adminPin);
  }
  if (route != "HomeRoute" && !kiosk.router.replace(route)) return fail("cannot open the route " + route.toStdString());
  if (screen.contains("popup")) {
    kiosk.router.openPopup(screen.value("popup").toString(), screen.value("props").toObject().toVariantMap(),
                           true);
  }
  const QSize design = horizontal ? QSize(1024, 600) : QSize(1080, 1920);
  int frames = 0;
  QObject::connect(kiosk.window, &QQuickWindow::frameSwapped, [&] { ++frames; });
  if (!kiosk.until([&] { return kiosk.window->size() == design && frames >= 1; }, 10000)) {
    return fail("the screen did not settle");
  }
  // One more frame after the start hooks (texts, prompts) have run.
  kiosk.timers->advance(std::chrono::seconds(1));
  QCoreApplication::processEvents();
  const int drawn = frames;
  kiosk.window->update();
  kiosk.until([&] { return frames > drawn; }, 2000);
  QImage image = kiosk.window->grabWindow();
  if (image.size() != design) image = image.scaled(design);
  if (!image.save(out, "PNG")) return fail("cannot write " + out.toStdString());
  if (parser.isSet("check")) {
    const QStringList faults = kiosk::screenshot::checkScreen(kiosk.window->contentItem(), image);
    for (const QString& fault : faults) std::cerr << out.toStdString() << ": " << fault.toStdString() << "\n";
    if (!faults.isEmpty()) return 3;
  }
  return 0;
}
