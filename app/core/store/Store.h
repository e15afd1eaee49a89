// The app's state store: the state tree, the middleware chain and the root reducer.
//
// `dispatch` passes the action through the middlewares in order; a middleware that handles
// the action returns its handler's task and the action goes no further; otherwise the last
// `next` reduces it synchronously and queues one `changed` notification, whether or not
// any part changed. Qt thread only; reductions never interleave.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "store/Actions.h"

namespace kiosk {

class Store;

class Middleware {
 public:
  using Next = std::function<QCoro::Task<ActionResult>(Action)>;
  virtual ~Middleware() = default;
  virtual QCoro::Task<ActionResult> call(Store& store, Action action, Next next) = 0;
};

class Store : public QObject {
  Q_OBJECT

 public:
  explicit Store(std::vector<std::unique_ptr<Middleware>> middlewares,
                 AppState initial = AppState::initial(), QObject* parent = nullptr);

  const AppState& state() const { return state_; }
  QCoro::Task<ActionResult> dispatch(Action action);
  quint64 revision() const { return revision_; }

 signals:
  // Queued: listeners hear of each reduced action later on the loop.
  void changed(quint64 revision);

 private:
  QCoro::Task<ActionResult> runFrom(std::size_t index, Action action);
  Middleware::Next nextAfter(std::size_t index);

  std::vector<std::unique_ptr<Middleware>> middlewares_;
  AppState state_;
  quint64 revision_ = 0;
};

}  // namespace kiosk
