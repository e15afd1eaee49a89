// Waits of the app (popup delays, prompt pauses) behind one seam, so tests drive time by
// hand instead of sleeping.
//
// `QtTimers` waits on the Qt event loop. `ManualTimers` holds every wait until `advance`
// moves its clock past the wait's end; waits due at the same time end in the order they
// began. Qt thread only.
#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <map>
#include <memory>
#include <utility>

#include "platform/Pending.h"

namespace kiosk {

class AppTimers {
 public:
  virtual ~AppTimers() = default;
  virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
  // A monotonic clock of the same timers (the countdown reads elapsed whole seconds).
  virtual std::chrono::milliseconds now() const = 0;
};

// The app's timers from the global container; Qt timers are registered when none are.
std::shared_ptr<AppTimers> appTimers();

class QtTimers : public AppTimers {
 public:
  QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
  std::chrono::milliseconds now() const override;
};

class ManualTimers : public AppTimers {
 public:
  QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
  // Moves the clock forward and ends every wait due by then.
  void advance(std::chrono::milliseconds by);
  std::chrono::milliseconds now() const override { return now_; }
  std::size_t waiting() const { return waits_.size(); }

 private:
  std::chrono::milliseconds now_{0};
  std::multimap<std::chrono::milliseconds, Pending<bool>> waits_;
};

}  // namespace kiosk
