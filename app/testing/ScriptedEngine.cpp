/*
 * Scripts answers per command and delivers them later through the Qt event queue. answer, replace,
 * fail and loadFixture fill a script per method. invoke records each call, takes the script's
 * error or next answer (a 501 answer when the method has no script) and queues its delivery, or
 * parks it while answers are held until releaseAnswers queues them. listen keeps one listener per
 * name, and sendEvent queues a value to it.
 */
#include "testing/ScriptedEngine.h"

#include <algorithm>
#include <stdexcept>

namespace kiosk::testing {

void ScriptedEngine::answer(const QString& method, pelmo::Json response) {
  // Clearing the error lets a later answer undo an earlier fail on the same method.
  scripts_[method].error.clear();
  scripts_[method].answers.push_back(std::move(response));
}

void ScriptedEngine::replace(const QString& method, pelmo::Json response) {
  scripts_[method] = Script{};
  answer(method, std::move(response));
}

void ScriptedEngine::fail(const QString& method, const QString& error) { scripts_[method].error = error; }

void ScriptedEngine::loadFixture(const pelmo::Json& fixture) {
  // Anything but an object holding an object under "answers" is ignored without error.
  if (!fixture.is_object() || !fixture.contains("answers") || !fixture["answers"].is_object()) return;
  for (const auto& [method, response] : fixture["answers"].items()) {
    answer(QString::fromStdString(method), response);
  }
}

void ScriptedEngine::invoke(const QString& method, const pelmo::Json& params, QObject* receiver,
                            AnswerCallback done) {
  calls_.push_back({method, params});
  std::exception_ptr error;
  pelmo::Json response = {{"common", {{"resCode", 501}, {"resMessage", "Not implemented"}}}};
  auto script = scripts_.find(method);
  if (script != scripts_.end()) {
    if (!script->error.isEmpty()) {
      // A scripted error wins over scripted answers; the callback gets it together with the
      // default 501 response.
      error = std::make_exception_ptr(std::runtime_error(script->error.toStdString()));
    } else if (!script->answers.empty()) {
      response = script->answers.front();
      // The last answer is never popped, so it repeats: with A then B scripted, calls get A, B, B,
      // B.
      if (script->answers.size() > 1) script->answers.pop_front();
    }
  }
  // A receiver destroyed before delivery gets no callback.
  QPointer<QObject> target(receiver);
  auto deliver = [target, done, error, response] { if (target) done(error, response); };
  if (holding_ || heldMethods_.contains(method)) {
    held_.push_back(std::move(deliver));
    return;
  }
  QMetaObject::invokeMethod(this, std::move(deliver), Qt::QueuedConnection);
}

void ScriptedEngine::releaseAnswers(bool newestFirst) {
  holding_ = false;
  heldMethods_.clear();
  // Taking the held deliveries out first leaves the list empty for answers held again later.
  std::vector<std::function<void()>> held = std::exchange(held_, {});
  if (newestFirst) std::reverse(held.begin(), held.end());
  for (auto& deliver : held) QMetaObject::invokeMethod(this, std::move(deliver), Qt::QueuedConnection);
}

void ScriptedEngine::listen(const QString& name, QObject* receiver, EventCallback onEvent) {
  // A second listen under the same name replaces the first listener.
  listeners_[name] = Listener{receiver, std::move(onEvent)};
}

void ScriptedEngine::sendEvent(const QString& name, const pelmo::Json& value) {
  auto listener = listeners_.find(name);
  if (listener == listeners_.end()) return;
  QPointer<QObject> target = listener->receiver;
  EventCallback onEvent = listener->onEvent;
  QMetaObject::invokeMethod(
      this, [target, onEvent, value] { if (target) onEvent(value); }, Qt::QueuedConnection);
}

QStringList ScriptedEngine::methods() const {
  QStringList names;
  for (const Call& call : calls_) names << call.method;
  return names;
}

}  // namespace kiosk::testing
