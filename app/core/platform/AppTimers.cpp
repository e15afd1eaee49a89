/*
 * Puts every wait of the app behind the AppTimers seam. `appTimers` returns the instance held in
 * the global container, and registers Qt timers there on first use when none is set. QtTimers
 * sleep through QCoro and read the steady clock. ManualTimers park each sleep in a map keyed by
 * its end time until `advance` resolves it.
 */
#include "platform/AppTimers.h"

#include <QCoro/QCoroTimer>

#include "di/Container.h"

namespace kiosk {

std::shared_ptr<AppTimers> appTimers() {
  auto found = Container::global().find<AppTimers>();
  if (!found) {
    found = std::make_shared<QtTimers>();
    Container::global().put<AppTimers>(found);
  }
  return found;
}

QCoro::Task<> QtTimers::sleep(std::chrono::milliseconds duration) {
  co_await QCoro::sleepFor(duration);
}

std::chrono::milliseconds QtTimers::now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

QCoro::Task<> ManualTimers::sleep(std::chrono::milliseconds duration) {
  Pending<bool> done;
  waits_.emplace(now_ + duration, done);
  co_await done;
}

void ManualTimers::advance(std::chrono::milliseconds by) {
  now_ += by;
  // The multimap keeps equal keys in insertion order, so waits due at the same time resume in the
  // order they began. Each entry is erased before it is resolved, so a resumed coroutine that
  // sleeps again adds to a map that is already consistent.
  while (!waits_.empty() && waits_.begin()->first <= now_) {
    Pending<bool> due = waits_.begin()->second;
    waits_.erase(waits_.begin());
    due.resolve(true);
  }
}

}  // namespace kiosk
