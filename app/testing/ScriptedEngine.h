// An engine for app tests and the screenshot tool: scripted answers per command, scripted
// failures, recorded calls and events sent by hand.
//
// Answers and events arrive later on the Qt thread, like the real bridge's. A command with
// a script answers its next scripted answer (the last one repeats); a command without one
// answers 501 "Not implemented", as the engine does for a domain it lacks. Qt thread only.
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <deque>

#include "engine/EngineApi.h"

namespace kiosk::testing {

class ScriptedEngine : public QObject, public EngineApi {
  Q_OBJECT

 public:
  struct Call {
    QString method;
    pelmo::Json params;
  };

  explicit ScriptedEngine(QObject* parent = nullptr) : QObject(parent) {}

  void answer(const QString& method, pelmo::Json response);
  // Drops the scripted answers of the command and scripts this one instead.
  void replace(const QString& method, pelmo::Json response);
  // The command throws with this text instead of answering.
  void fail(const QString& method, const QString& error);
  // Loads {"answers": {"method": response, ...}} as scripted answers.
  void loadFixture(const pelmo::Json& fixture);

  void invoke(const QString& method, const pelmo::Json& params, QObject* receiver,
              AnswerCallback done) override;
  void listen(const QString& name, QObject* receiver, EventCallback onEvent) override;
  // While held, answers wait; release delivers them, newest first when asked (an engine
  // whose later command finished sooner).
  void holdAnswers() { holding_ = true; }
  // Holds only the answers of this command (a card approval that ends later).
  void holdAnswersOf(const QString& method) { heldMethods_ << method; }
  void releaseAnswers(bool newestFirst = false);
  // Sends a value on the stream open under the name; dropped when none is.
  void sendEvent(const QString& name, const pelmo::Json& value);

  const std::vector<Call>& calls() const { return calls_; }
  QStringList methods() const;

 private:
  struct Script {
    std::deque<pelmo::Json> answers;
    QString error;
  };
  struct Listener {
    QPointer<QObject> receiver;
    EventCallback onEvent;
  };
  QMap<QString, Script> scripts_;
  QMap<QString, Listener> listeners_;
  std::vector<Call> calls_;
  bool holding_ = false;
  QStringList heldMethods_;
  std::vector<std::function<void()>> held_;
};

}  // namespace kiosk::testing
