/*
 * Connects the Qt thread to the engine thread through a shared mailbox. Work posted to the engine
 * sends its results back as queued calls to the bridge, which passes them on only to receivers
 * that still exist. A count of commands in flight lets `quit` refuse new ones, wait for the rest
 * or the grace time, then stop the engine.
 */
#include "engine/EngineBridge.h"

#include <QPointer>
#include <QTimer>
#include <stdexcept>

#include "Engine.h"
#include "pelmo/Pelmo.h"

namespace kiosk {

EngineBridge::EngineBridge(std::function<void()> stopEngine, QObject* parent)
    : QObject(parent), mailbox_(std::make_shared<Mailbox>()), stopEngine_(std::move(stopEngine)) {
  mailbox_->inbox = this;
  if (!stopEngine_) stopEngine_ = [] { pelmo::Engine::instance().shutdown(); };
}

EngineBridge::~EngineBridge() {
  // Clearing the inbox under the lock makes later deliveries from the engine thread drop their
  // work instead of posting to a destroyed object.
  std::lock_guard lock(mailbox_->mutex);
  mailbox_->inbox = nullptr;
}

void EngineBridge::deliver(const std::shared_ptr<Mailbox>& mailbox, std::function<void()> work) {
  std::lock_guard lock(mailbox->mutex);
  if (!mailbox->inbox) return;
  QMetaObject::invokeMethod(mailbox->inbox, std::move(work), Qt::QueuedConnection);
}

void EngineBridge::invoke(const QString& method, const pelmo::Json& params, QObject* receiver,
                          AnswerCallback done) {
  QPointer<QObject> target(receiver);
  // Refused commands are not counted in flight, and they still fail later on the Qt thread rather
  // than inside this call.
  if (refusing_) {
    auto refusal = std::make_exception_ptr(std::runtime_error("the engine is stopping"));
    QMetaObject::invokeMethod(
        this, [target, done, refusal] { if (target) done(refusal, nullptr); },
        Qt::QueuedConnection);
    return;
  }
  ++inFlight_;
  auto mailbox = mailbox_;
  // Builds the closure run on the Qt thread. The count drops whether or not the receiver lives, so
  // `quit` is not left waiting on a dropped answer.
  auto answered = [this, target, done](std::exception_ptr error, pelmo::Json answer) {
    return [this, target, done, error, answer = std::move(answer)] {
      --inFlight_;
      if (target) done(error, answer);
      settle();
    };
  };
  pelmo::Engine::instance().post([mailbox, answered, command = method.toStdString(), params] {
    try {
      pelmo::Pelmo::invoke(command, params)
          .then([mailbox, answered](std::exception_ptr error, const pelmo::Json& answer) {
            deliver(mailbox, answered(error, answer));
          });
    } catch (...) {
      // A synchronous throw from the engine facade becomes an error answer with a null value.
      deliver(mailbox, answered(std::current_exception(), nullptr));
    }
  });
}

void EngineBridge::listen(const QString& name, QObject* receiver, EventCallback onEvent) {
  QPointer<QObject> target(receiver);
  auto mailbox = mailbox_;
  pelmo::Engine::instance().post([mailbox, target, onEvent, stream = name.toStdString()] {
    pelmo::Pelmo::listenEvent(stream, [mailbox, target, onEvent](const pelmo::Json& value) {
      deliver(mailbox, [target, onEvent, value] {
        if (target) onEvent(value);
      });
    });
  });
}

void EngineBridge::settle() {
  if (inFlight_ > 0 || !drained_) return;
  Pending<bool> drained = *drained_;  // the waiter may reset drained_ when it resumes
  drained.resolve(true);
}

QCoro::Task<> EngineBridge::quit(std::chrono::milliseconds grace) {
  refusing_ = true;
  // With nothing in flight the engine stops at once; otherwise the wait resumes on whichever comes
  // first, the last answer (through settle) or the grace timer.
  if (inFlight_ > 0) {
    drained_ = std::make_unique<Pending<bool>>();
    Pending<bool> drained = *drained_;
    QTimer::singleShot(grace, this, [drained] { drained.resolve(false); });
    co_await drained;
    drained_.reset();
  }
  stopEngine_();
}

}  // namespace kiosk
