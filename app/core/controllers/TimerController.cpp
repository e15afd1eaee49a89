/*
 * Runs the idle countdown as one coroutine per start. Each run holds a generation number and ends
 * once the controller's counter has moved on, which the destructor, cancelTimer and every restart
 * cause. Each wake-up hands tick the whole seconds elapsed. tick updates the seconds left, closes
 * an open balloon at exactly 5, and at the return time stops and replaces the route with the home
 * route.
 */
#include "controllers/TimerController.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include "controllers/AdminController.h"
#include "controllers/CartController.h"
#include "controllers/ToolTipController.h"
#include "di/AppServices.h"
#include "platform/AppTimers.h"

namespace kiosk {
namespace {

const QString kHomeRoute = QStringLiteral("HomeRouteWrapper");

// One countdown: wakes at every whole second after `start` until the controller is gone or
// started another countdown; a late wake-up gives the tick number of the time it woke.
QCoro::Task<> runCountdown(QPointer<TimerController> self, quint64 generation,
                           const quint64* current, std::function<void(qint64)> tick) {
  std::shared_ptr<AppTimers> timers = appTimers();
  const auto start = timers->now();
  qint64 n = 0;
  for (;;) {
    // Deadlines are fixed from the start, not from the last wake-up, so a late wake does not push
    // later ticks back; a deadline already passed gives a zero wait.
    const std::chrono::milliseconds due = start + (n + 1) * std::chrono::milliseconds(1000);
    const std::chrono::milliseconds wait = std::max(due - timers->now(), std::chrono::milliseconds(0));
    co_await timers->sleep(wait);
    // self is tested first so that current, which points into the controller, is read only while
    // the controller exists.
    if (!self || *current != generation) co_return;
    // A late wake jumps to the elapsed whole seconds: woken at 7 s when tick 3 was due, n becomes
    // 7, not 3.
    n = std::max<qint64>(n + 1, (timers->now() - start) / std::chrono::milliseconds(1000));
    tick(n);
    if (!self || *current != generation) co_return;
  }
}

}  // namespace

TimerController::TimerController(QObject* parent) : QObject(parent) {}

TimerController::~TimerController() { ++generation_; }

void TimerController::registerMaker() { registerMaker(Container::global()); }

void TimerController::registerMaker(Container& container) {
  container.lazyPut<TimerController>([] {
    auto timer = std::make_shared<TimerController>();
    timer->onInit();
    return timer;
  });
}

TimerController& TimerController::to() {
  if (!Container::global().find<TimerController>()) registerMaker();
  return Container::global().get<TimerController>();
}

TimerController* TimerController::made() {
  if (!Container::global().isMade<TimerController>()) return nullptr;
  return Container::global().find<TimerController>().get();
}

// The made instance is taken before the maker is registered again, then closed. onClose therefore
// runs on the old object while the container already holds a fresh maker.
void TimerController::remove() {
  std::shared_ptr<TimerController> timer;
  if (Container::global().isMade<TimerController>()) timer = Container::global().find<TimerController>();
  registerMaker();
  if (timer) timer->onClose();
}

void TimerController::onInit() {
  remainingSeconds_ = AdminController::to().returnTime;
  _startTimer();
  emit changed();
}

void TimerController::_startTimer() {
  const quint64 generation = ++generation_;
  running_ = true;
  QPointer<TimerController> self(this);
  runCountdown(self, generation, &generation_, [self](qint64 n) {
    if (self) self->tick(n);
  });
}

void TimerController::resetTimer() {
  if (auto* cart = Container::global().isMade<CartController>() ? &CartController::to() : nullptr;
      cart && (cart->isPaying() || cart->isAfterPayment())) {
    return;
  }
  cancelTimer();
  _startTimer();
  emit changed();
}

void TimerController::cancelTimer() {
  // The generation moves even when already stopped, so no pending wake-up survives. changed is
  // emitted only when running flips.
  ++generation_;
  if (!running_) return;
  running_ = false;
  emit changed();
}

void TimerController::onClose() {
  cancelTimer();
  CartController::to().onPop();
}

void TimerController::tick(qint64 n) {
  const int returnTime = AdminController::to().returnTime;
  // With return time 6, ticks 1 to 5 show 5 down to 1 and tick 6 goes home; remainingSeconds keeps
  // its last value.
  if (n >= returnTime) {
    cancelTimer();
    if (AppRouter* router = globalRouter()) router->replace(kHomeRoute);
    return;
  }
  remainingSeconds_ = static_cast<int>(returnTime - n);
  emit changed();
  if (remainingSeconds_ == 5 && Container::global().isMade<ToolTipController>()) {
    ToolTipController::to().closeOpenTooltip();
  }
}

}  // namespace kiosk
