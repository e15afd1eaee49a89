// The idle countdown of the cart route: counts the admin's return time down in whole
// seconds, shows the seconds left, and at the end replaces the cart with the home route.
//
// Registered at start for creation on first use; the cart part that shows the countdown
// makes it (`to`, which starts it) and removes it when it goes away (`remove`, which runs
// `onClose`: the basket is reset). Tick n is the number of whole seconds since the
// countdown (re)started, read from the app's clock, so a held-up loop jumps ahead. The
// return time is read at every tick; the countdown ends at the first tick n ≥ return time.
// Releases do not restart it while a payment runs, nor after its approval until the
// customer leaves the cart. Qt thread only.
#pragma once

#include <QObject>
#include <chrono>

namespace kiosk {

class Container;

class TimerController : public QObject {
  Q_OBJECT
  Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY changed)
  Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)

 public:
  explicit TimerController(QObject* parent = nullptr);
  ~TimerController() override;

  // The instance; registers its maker when none is registered, makes it (running `onInit`)
  // when it is not made yet.
  static TimerController& to();
  // Registers the maker without making the instance (program start).
  static void registerMaker(Container& container);
  static void registerMaker();
  // The owner went away: runs `onClose` on the made instance, if any, and registers the
  // maker again for the next cart visit.
  static void remove();
  // The made instance, or null (never makes one).
  static TimerController* made();

  int remainingSeconds() const { return remainingSeconds_; }
  bool isRunning() const { return running_; }

  // `remainingSeconds` = return time; the countdown starts.
  void onInit();
  void _startTimer();
  // A pointer release: a new countdown from the full return time (the text keeps its value
  // until the first tick). Ignored while a payment runs and after its approval.
  Q_INVOKABLE void resetTimer();
  // Stops the countdown until the next restart.
  Q_INVOKABLE void cancelTimer();
  // Cancels the countdown and resets the basket (`CartController::onPop`).
  void onClose();

 signals:
  void changed();

 private:
  void tick(qint64 n);
  static constexpr std::chrono::milliseconds kPeriod{1000};

  int remainingSeconds_ = 0;
  bool running_ = false;
  quint64 generation_ = 0;
};

}  // namespace kiosk
