// Runs the Qt event loop until a task completes, for tests: returns its value or rethrows
// its error. Gives up (throws) when nothing completes it within the bound.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kiosk::testing {

namespace detail {

template <class T>
QCoro::Task<> drive(QCoro::Task<T>& task, std::optional<T>& value, std::exception_ptr& error, bool& done) {
  try {
    value.emplace(co_await task);
  } catch (...) {
    error = std::current_exception();
  }
  done = true;
}

inline QCoro::Task<> driveVoid(QCoro::Task<>& task, std::exception_ptr& error, bool& done) {
  try {
    co_await task;
  } catch (...) {
    error = std::current_exception();
  }
  done = true;
}

inline void spin(const bool& done, int boundMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (clock.elapsed() > boundMs) throw std::runtime_error("the task never completed");
  }
}

}  // namespace detail

template <class T>
T await(QCoro::Task<T> task, int boundMs = 30000) {
  if constexpr (std::is_void_v<T>) {
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::driveVoid(task, error, done);
    detail::spin(done, boundMs);
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::drive(task, value, error, done);
    detail::spin(done, boundMs);
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
}

}  // namespace kiosk::testing
