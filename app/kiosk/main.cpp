// The kiosk program: the engine in-process and the Qt Quick app over it. The engine's command
// domains come from the kiosk_engine module beside the program, loaded once the first frame
// is drawn (EngineModule.h).
//
//   kiosk --data DIR [--serial-dir DIR [--receipt-port PATH]] [--exit-after-first-frame]
//         [--terminal-port N] [--script FILE [--shots DIR]] [--log]
//
// DIR holds the engine's files and the app's local boxes ("DIR/app"). --serial-dir names a
// folder of test or demo serial devices a receipt port may point into; --receipt-port
// stores that port in the kiosk's settings, as staff would on the settings page.
// --exit-after-first-frame prints "first frame" once it is drawn and quits (start-up
// measurements).
// --log keeps the app's console log on (start-up switches it off, as on a kiosk in a store).
// --terminal-port moves the card terminal off its usual loopback port 13855 (test runs).
// --script plays a scripted customer (ScriptedRun.h), saving its pictures into --shots, and
// ends the program when the script ends: exit 0 when every step passed, 1 otherwise.
#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "AppContext.h"
#include "DataFolder.h"
#include "Engine.h"
#include "EngineModule.h"
#include "KioskFonts.h"
#include "ModuleAudioPlayer.h"
#include "QtWindowControl.h"
#include "ScriptedRun.h"
#include "boxes/LocalBoxClient.h"
#include "di/AppServices.h"
#include "di/Container.h"
#include "di/Shell.h"
#include "engine/EngineBridge.h"
#include "intl/AppIntl.h"
#include "nav/NavigationService.h"
#include "platform/AppLog.h"
#include "platform/AppTimers.h"
#include "platform/PlatformInfo.h"
#include "platform/ProgramExit.h"
#include "store/Middlewares.h"

Q_IMPORT_QML_PLUGIN(KioskPlugin)

namespace {

constexpr const char* kUsage =
    "usage: kiosk --data DIR [--serial-dir DIR [--receipt-port PATH]] [--exit-after-first-frame]"
    " [--terminal-port N] [--script FILE [--shots DIR]] [--log]\n";

QString assetFolder() {
  const QDir here(QCoreApplication::applicationDirPath());
  for (const QString& candidate : {here.filePath("assets"), here.filePath("../assets")}) {
    if (QDir(candidate).exists()) return QDir(candidate).canonicalPath();
  }
  return here.filePath("assets");
}

// The program's modules sit beside it.
QString besideProgram(const char* file) {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(file));
}

// Starts loading QML types on Qt's type loader thread and keeps them; a later synchronous load
// of the same URL then waits for that work instead of starting it.
class QmlTypePrefetch {
 public:
  QmlTypePrefetch(QQmlEngine& engine, const QList<QUrl>& urls) {
    for (const QUrl& url : urls)
      components_.push_back(
          std::make_unique<QQmlComponent>(&engine, url, QQmlComponent::Asynchronous));
  }

 private:
  std::vector<std::unique_ptr<QQmlComponent>> components_;
};

QCoro::Task<> quitAfter(kiosk::EngineBridge* bridge, int status = 0) {
  co_await bridge->quit(std::chrono::seconds(2));
  QCoreApplication::exit(status);
}

// The program but for its last step: the code the event loop ends with, once the engine is
// stopped and the program's own objects are gone.
int run(int argc, char** argv) {
  QString data, serialDir, receiptPort, script, shots;
  bool exitAfterFirstFrame = false;
  int terminalPort = 0;
  bool appLog = false;
  for (int at = 1; at < argc; ++at) {
    const QString option = QString::fromLocal8Bit(argv[at]);
    if (option == "--data" && at + 1 < argc) {
      data = QString::fromLocal8Bit(argv[++at]);
    } else if (option == "--serial-dir" && at + 1 < argc) {
      serialDir = QString::fromLocal8Bit(argv[++at]);
    } else if (option == "--receipt-port" && at + 1 < argc) {
      receiptPort = QString::fromLocal8Bit(argv[++at]);
    } else if (option == "--terminal-port" && at + 1 < argc) {
      bool number = false;
      terminalPort = QString::fromLocal8Bit(argv[++at]).toInt(&number);
      if (!number || terminalPort <= 0 || terminalPort > 65535) {
        std::cerr << "kiosk: --terminal-port takes a port number\n" << kUsage;
        return 2;
      }
    } else if (option == "--script" && at + 1 < argc) {
      script = QString::fromLocal8Bit(argv[++at]);
    } else if (option == "--shots" && at + 1 < argc) {
      shots = QString::fromLocal8Bit(argv[++at]);
    } else if (option == "--log") {
      appLog = true;
    } else if (option == "--exit-after-first-frame") {
      exitAfterFirstFrame = true;
    } else {
      std::cerr << "kiosk: unknown option " << argv[at] << "\n" << kUsage;
      return 2;
    }
  }
  if (data.isEmpty()) {
    std::cerr << "kiosk: --data DIR is required\n" << kUsage;
    return 2;
  }
  std::error_code error;
  // Owner-only, like the engine keeps it: it holds databases, preferences and documents.
  if (std::filesystem::create_directories(data.toStdString(), error))
    std::filesystem::permissions(data.toStdString(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
  if (error) {
    std::cerr << "kiosk: cannot use data folder " << data.toStdString() << ": " << error.message() << "\n";
    return 2;
  }

  const std::jthread fontConfig = kiosk::preloadFontConfig();
  QGuiApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  kiosk::installFontFallbacks();
  kiosk::EngineModule engineModule(besideProgram("libkiosk_engine.so"), terminalPort);
  // Starting the engine waits until its thread runs, so a thread of its own does it; nothing
  // before the root view posts to the engine, and the thread is joined before it is made.
  std::jthread engineStart([&engineModule] { engineModule.start(); });
  // The QML engine comes first, so that Qt's type loader thread reads the root view and the
  // router's first page while this thread sets up the shell and readies the wait text's fonts.
  // It is destroyed explicitly at the end, before the parts its views show.
  auto qml = std::make_unique<QQmlEngine>();
  qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
  const QUrl rootView(QStringLiteral("qrc:/qt/qml/Kiosk/Main.qml"));
  std::optional<QmlTypePrefetch> firstScreen(
      std::in_place, *qml,
      QList<QUrl>{rootView, QUrl(kiosk::AppContext::urlOfPage(QStringLiteral("HomePage")))});
  pelmo::DataFolder::set(std::filesystem::absolute(data.toStdString()));

  // Stopping drains the engine first: trace log flushed, databases closed, bounded in time.
  kiosk::EngineBridge bridge([&engineModule] {
    engineModule.release();
    kiosk::OrderlyExit::drainEngine(std::chrono::seconds(3), kiosk::EngineModule::closeDatabases);
    pelmo::Engine::instance().shutdown();
  });
  auto store = kiosk::makeAppStore(bridge);
  auto access = std::make_shared<kiosk::AdminAccess>([&store] {
    return store->state().pelmoState.settings.kioskSettings.adminPin;
  });
  kiosk::AppRouter router(kiosk::AppRouter::appRoutes(access));
  auto navigation = std::make_shared<kiosk::NavigationService>();
  kiosk::Container& container = kiosk::Container::global();
  container.put<kiosk::NavigationService>(navigation);
  container.put<kiosk::AppTimers>(std::make_shared<kiosk::QtTimers>());
  container.put<kiosk::AdminAccess>(access);
  kiosk::registerAppServices(*store, bridge);
  QQuickWindow* root = nullptr;
  auto exit = std::make_shared<kiosk::OrderlyExit>(bridge, [&root] {
    if (root && root->contentItem()) root->contentItem()->setEnabled(false);
  });
  container.put<kiosk::ProgramExit>(exit);
  exit->installSignalHandlers();

  kiosk::QtWindowControl window;
  kiosk::ShellEnvironment environment;
  environment.container = &container;
  environment.window = &window;
  std::weak_ptr<kiosk::ModuleAudioPlayer> sound;
  environment.makePlayer = [&sound] {
    auto player = std::make_shared<kiosk::ModuleAudioPlayer>(besideProgram("libkiosk_audio.so"),
                                                             assetFolder());
    sound = player;
    return player;
  };
  environment.boxFolder = QDir(data).filePath("app");
  environment.serialDir = serialDir;
  QCoro::waitFor(kiosk::Shell::_setup(environment));
  if (appLog) kiosk::AppLog::setEnabled(true);
  if (!receiptPort.isEmpty()) kiosk::LocalBoxClient::setPort(receiptPort);

  kiosk::AppContext context({store.get(), &router, &container.get<kiosk::AdminController>(),
                             &container.get<kiosk::SoundController>(), navigation.get()});
  // The root page's wait text (ThemeTextMedium.k40 at the design size), in the language shown
  // before any settings load.
  QFont waitFont(QStringLiteral("PretendardMedium"));
  waitFont.setWeight(QFont::Medium);
  waitFont.setPixelSize(40);
  kiosk::prepareText(waitFont, kiosk::AppIntl::text(QStringLiteral("waitLoading")));
  engineStart.join();
  std::unique_ptr<QObject> rootObject;
  {
    QQmlComponent rootComponent(qml.get(), rootView);
    rootObject.reset(rootComponent.create());
    if (!rootObject) {
      for (const QQmlError& problem : rootComponent.errors())
        std::cerr << qPrintable(problem.toString()) << "\n";
      return 1;
    }
  }
  firstScreen.reset();
  root = qobject_cast<QQuickWindow*>(rootObject.get());
  // The engine's domains and the sound backend load once the first screen is out; without a
  // frame (no window shown), the domains shortly after the start and the sound at the first
  // prompt. A start measured to its first frame loads no sound.
  if (root) {
    QObject::connect(
        root, &QQuickWindow::frameSwapped, &app,
        [&engineModule, &sound, exitAfterFirstFrame] {
          engineModule.release();
          if (const auto player = sound.lock(); player && !exitAfterFirstFrame) player->load();
        },
        Qt::SingleShotConnection);
  }
  QTimer::singleShot(std::chrono::seconds(2), &app, [&engineModule] { engineModule.release(); });
  window.attach(root);
  if (kiosk::PlatformInfo::isWindows()) {
    [](kiosk::WindowControl& control) -> QCoro::Task<> {
      co_await control.ensureInitialized();
      co_await kiosk::Shell::prepareWindow(control);
    }(window);
  }
  if (exitAfterFirstFrame && root) {
    QObject::connect(
        root, &QQuickWindow::frameSwapped, &app,
        [exit] {
          if (exit->isExiting()) return;
          std::cout << "first frame" << std::endl;  // start-up measurements stop the clock here
          exit->exitProgram();
        },
        Qt::QueuedConnection);
  }
  std::unique_ptr<kiosk::ScriptedRun> scripted;
  if (!script.isEmpty()) {
    scripted = std::make_unique<kiosk::ScriptedRun>(root, script, shots);
    scripted->start([&bridge](bool ok) {
      if (!bridge.isRefusing()) quitAfter(&bridge, ok ? 0 : 1);
    });
  }
  QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [exit] { exit->exitProgram(); });
  const int status = app.exec();
  if (!bridge.isRefusing()) {
    engineModule.release();
    kiosk::OrderlyExit::drainEngine(std::chrono::seconds(3), kiosk::EngineModule::closeDatabases);
    pelmo::Engine::instance().shutdown();
  }
  scripted.reset();
  root = nullptr;
  rootObject.reset();
  qml.reset();
  container.reset();  // the exit's signal notifier goes before the application object
  return status;
}

}  // namespace

// A sound thread left stuck in Qt Multimedia's backend would hold the exit-time code of the
// libraries for as long as the sound server keeps it: the program then ends without it.
int main(int argc, char** argv) { return kiosk::OrderlyExit::finish(run(argc, argv)); }
