/*
 * Runs an action through the middlewares by index: runFrom gives middleware i a next that resumes
 * at i + 1, and past the last middleware it reduces, bumps the revision and queues changed with
 * that revision.
 */
#include "store/Store.h"

#include "store/Reducers.h"

namespace kiosk {

Store::Store(std::vector<std::unique_ptr<Middleware>> middlewares, AppState initial, QObject* parent)
    : QObject(parent), middlewares_(std::move(middlewares)), state_(std::move(initial)) {}

QCoro::Task<ActionResult> Store::dispatch(Action action) { return runFrom(0, std::move(action)); }

Middleware::Next Store::nextAfter(std::size_t index) {
  return [this, index](Action action) { return runFrom(index + 1, std::move(action)); };
}

QCoro::Task<ActionResult> Store::runFrom(std::size_t index, Action action) {
  if (index < middlewares_.size()) {
    auto next = nextAfter(index);
    co_return co_await middlewares_[index]->call(*this, std::move(action), std::move(next));
  }
  state_ = appReducer(state_, action);
  // Only reductions raise the revision; an action a middleware handles leaves it unchanged.
  const quint64 revision = ++revision_;
  QMetaObject::invokeMethod(this, [this, revision] { emit changed(revision); }, Qt::QueuedConnection);
  co_return ActionResult{NoResult{}};
}

}  // namespace kiosk
