// The kiosk's root view on a scripted engine, for Qt Quick tests and the screenshot tool:
// the store, router, controllers and `App` context wired as the program wires them, with
// recording peers for the engine, the audio player and time.
#pragma once

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "AppContext.h"
#include "di/AppServices.h"
#include "di/Container.h"
#include "nav/NavigationService.h"
#include "platform/AppTimers.h"
#include "platform/ProgramExit.h"
#include "store/Middlewares.h"
#include "testing/ScriptedEngine.h"
#include "testing/TestPeers.h"

namespace kiosk::testing {

class KioskHarness {
 public:
  KioskHarness() {
    Container::global().reset();
    Container::global().put<NavigationService>(navigation);
    Container::global().put<AppTimers>(timers);
    registerAppServices(*store, engine);
    Container::global().put<AdminController>(unowned(admin));
    Container::global().put<AdminAccess>(access);
    Container::global().put<ProgramExit>(exits);
  }
  ~KioskHarness() {
    qml.reset();
    // Work the views started as they went (the basket reset's item load, a closing popup)
    // waits on the manual clock: let it end while the store and engine still live.
    for (int round = 0; round < 40; ++round) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (timers->waiting() > 0) timers->advance(std::chrono::milliseconds(100));
    }
    Container::global().reset();
  }

  // Loads the root view; false when it failed to load.
  bool start() {
    qml = std::make_unique<QQmlApplicationEngine>();
    qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
    qml->load(QUrl(QStringLiteral("qrc:/qt/qml/Kiosk/Main.qml")));
    if (qml->rootObjects().isEmpty()) return false;
    window = qobject_cast<QQuickWindow*>(qml->rootObjects().first());
    return window != nullptr;
  }

  // Runs the loop until the predicate holds; false when it never did within the bound.
  template <class Predicate>
  bool until(Predicate done, int boundMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > boundMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  // Searches the visual tree (route entries are not QObject children of the view).
  QQuickItem* find(const QString& name) const {
    return window ? findIn(window->contentItem(), name) : nullptr;
  }
  static QQuickItem* findIn(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = findIn(child, name)) return found;
    }
    return nullptr;
  }

  ScriptedEngine engine;
  std::unique_ptr<Store> store = makeAppStore(engine);
  QString adminPin;  // empty: the admin route stays locked
  std::shared_ptr<AdminAccess> access = std::make_shared<AdminAccess>([this] { return adminPin; });
  AppRouter router{AppRouter::appRoutes(access)};
  AdminController admin;
  std::shared_ptr<RecordingAudioPlayer> player = std::make_shared<RecordingAudioPlayer>();
  SoundController sound{player, admin};
  std::shared_ptr<NavigationService> navigation = std::make_shared<NavigationService>();
  std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
  std::shared_ptr<RecordingProgramExit> exits = std::make_shared<RecordingProgramExit>();
  AppContext app{{store.get(), &router, &admin, &sound, navigation.get()}};
  std::unique_ptr<QQmlApplicationEngine> qml;
  QQuickWindow* window = nullptr;
};

}  // namespace kiosk::testing
