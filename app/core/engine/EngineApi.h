// How the app reaches the engine: commands with a parameter map, answered later with the
// response map, and named event streams.
//
// Callbacks always run later on the Qt thread, never inside the call that caused them, and
// never once their receiver (a QObject on the Qt thread) has been destroyed. A command that
// fails without a response map reports an error instead (the caller turns it into 700).
// `EngineBridge` is the real one (the in-process engine); `ScriptedEngine` serves tests.
#pragma once

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <exception>
#include <functional>

#include "pelmo/Json.h"

namespace kiosk {

class EngineApi {
 public:
  using AnswerCallback = std::function<void(std::exception_ptr error, const pelmo::Json& answer)>;
  using EventCallback = std::function<void(const pelmo::Json& value)>;

  virtual ~EngineApi() = default;

  virtual void invoke(const QString& method, const pelmo::Json& params, QObject* receiver,
                      AnswerCallback done) = 0;
  // Opens the event stream of the name for this receiver, ending the one opened before.
  virtual void listen(const QString& name, QObject* receiver, EventCallback onEvent) = 0;

  // The answer of one command, awaited; rethrows the command's error. The receiver must
  // outlive the wait (the store or a controller).
  QCoro::Task<pelmo::Json> call(QString method, pelmo::Json params, QObject* receiver);
};

}  // namespace kiosk
