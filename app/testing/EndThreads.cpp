#include "EndThreads.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

#include "Engine.h"

namespace kiosk::testing {

void endThreads() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QThreadPool::globalInstance()->waitForDone();
  // Joins the engine thread and its workers; a program that never used the engine starts
  // and stops it here, which costs a few milliseconds.
  pelmo::Engine::instance().shutdown();
}

}  // namespace kiosk::testing
