// The engine's source of the current time and of local-time conversion.
//
// Everything that stamps or compares times asks `Clock::current()`, so tests can fix the
// time and the time zone with a `TestClock` instead of depending on the machine's.
// `SystemClock` is the process default. The installed clock is a plain pointer: the
// caller keeps it alive while installed. Engine thread only.
#pragma once

#include <chrono>

namespace pelmo {

using Milliseconds = std::chrono::milliseconds;
// A wall-clock date-time without zone, to the millisecond.
using LocalDateTime = std::chrono::local_time<Milliseconds>;
using UtcTime = std::chrono::sys_time<Milliseconds>;

class Clock {
 public:
  virtual ~Clock() = default;

  virtual UtcTime nowUtc() const = 0;
  virtual LocalDateTime toLocal(UtcTime instant) const = 0;
  // The instant of a local date-time; for a time that a zone change repeats or skips,
  // whichever the platform picks.
  virtual UtcTime toUtc(LocalDateTime local) const = 0;

  LocalDateTime now() const { return toLocal(nowUtc()); }

  // The clock in use: the installed one, else the system clock.
  static const Clock& current();
  // Installs a clock (nullptr restores the system clock); returns the previous one.
  static const Clock* install(const Clock* clock);
};

// The machine's clock and time zone.
class SystemClock final : public Clock {
 public:
  UtcTime nowUtc() const override;
  LocalDateTime toLocal(UtcTime instant) const override;
  UtcTime toUtc(LocalDateTime local) const override;
};

// A settable clock in a zone with a fixed offset from UTC, for tests and simulators.
class TestClock final : public Clock {
 public:
  explicit TestClock(LocalDateTime now = {}, std::chrono::minutes utcOffset = {})
      : offset_(utcOffset), now_(toUtc(now)) {}

  void set(LocalDateTime now) { now_ = toUtc(now); }
  void advance(Milliseconds by) { now_ += by; }

  UtcTime nowUtc() const override { return now_; }
  LocalDateTime toLocal(UtcTime instant) const override {
    return LocalDateTime(instant.time_since_epoch() + offset_);
  }
  UtcTime toUtc(LocalDateTime local) const override {
    return UtcTime(local.time_since_epoch() - offset_);
  }

 private:
  std::chrono::minutes offset_;
  UtcTime now_;
};

// Installs a clock for the life of a scope and restores the previous one.
class ScopedClock {
 public:
  explicit ScopedClock(const Clock& clock) : previous_(Clock::install(&clock)) {}
  ~ScopedClock() { Clock::install(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  const Clock* previous_;
};

}  // namespace pelmo
