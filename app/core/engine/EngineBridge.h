// The in-process engine seen from the Qt thread.
//
// `invoke` posts `Pelmo::invoke` to the engine thread; the answer, and every value of a
// stream opened with `listen`, comes back by a queued call on the Qt thread and reaches its
// receiver only while the receiver lives. `quit` refuses new commands (they fail with an
// error), waits up to the grace time for the commands in flight, then stops the engine.
// Destroying the bridge drops whatever the engine still sends. Lives on the Qt thread.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/EngineApi.h"
#include "platform/Pending.h"

namespace kiosk {

class EngineBridge : public QObject, public EngineApi {
  Q_OBJECT

 public:
  // stopEngine runs at the end of `quit`; by default it shuts the process's engine down.
  explicit EngineBridge(std::function<void()> stopEngine = {}, QObject* parent = nullptr);
  ~EngineBridge() override;

  void invoke(const QString& method, const pelmo::Json& params, QObject* receiver,
              AnswerCallback done) override;
  void listen(const QString& name, QObject* receiver, EventCallback onEvent) override;

  QCoro::Task<> quit(std::chrono::milliseconds grace);
  int inFlight() const { return inFlight_; }
  bool isRefusing() const { return refusing_; }

 private:
  // Shared with the engine thread: where answers are posted, cleared when the bridge goes.
  struct Mailbox {
    std::mutex mutex;
    QObject* inbox = nullptr;
  };
  static void deliver(const std::shared_ptr<Mailbox>& mailbox, std::function<void()> work);
  void settle();

  std::shared_ptr<Mailbox> mailbox_;
  std::function<void()> stopEngine_;
  bool refusing_ = false;
  int inFlight_ = 0;
  std::unique_ptr<Pending<bool>> drained_;
};

}  // namespace kiosk
