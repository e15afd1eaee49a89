// The end of the program as the admin screens and the signal handlers ask for it.
//
// `ProgramExit` is the seam the screens call (registered in the global container by the
// program; tests register a recorder). `OrderlyExit` is the program's: it stops input,
// lets the engine bridge finish the commands in flight, then on the engine thread flushes
// the trace log and closes the databases, all within a bounded time, stops the engine and
// leaves the event loop with code 0. A second request while one runs does nothing.
// SIGINT and SIGTERM take the same way (`installSignalHandlers`, POSIX only). Once `main` is
// done with its own objects, `finish` ends the process with the code the event loop gave.
// Qt thread, besides `noteThreadLeftBehind`.
#pragma once

#include <QObject>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>

class QSocketNotifier;

namespace kiosk {

class EngineBridge;

class ProgramExit {
 public:
  virtual ~ProgramExit() = default;
  virtual void exitProgram() = 0;
};

class OrderlyExit : public QObject, public ProgramExit {
  Q_OBJECT

 public:
  // stopInput runs first (the program disables the window's content).
  OrderlyExit(EngineBridge& bridge, std::function<void()> stopInput,
              std::chrono::milliseconds grace = std::chrono::seconds(3), QObject* parent = nullptr);
  ~OrderlyExit() override;

  void exitProgram() override;
  bool isExiting() const { return exiting_; }

  // Routes SIGINT and SIGTERM to `exitProgram` through the event loop.
  void installSignalHandlers();

  // On the engine thread, after everything queued before it: trace log flushed, databases
  // closed, by `closeDatabases` (the engine's `pelmo::closeDatabases`, which the program
  // reaches through its engine module). Waits at most `limit`; false when the engine did not
  // get there in time.
  static bool drainEngine(std::chrono::milliseconds limit, std::function<void()> closeDatabases);

  // Any thread: a thread was left running inside a library whose exit-time code waits for it
  // (Qt Multimedia's waits for a sound thread stuck in its backend: ModuleAudioPlayer.h).
  static void noteThreadLeftBehind();

  // The program's last step, after the engine is stopped, its trace flushed, its databases
  // closed and the program's own objects are gone: gives `status` back for `main` to return.
  // When a thread was left behind it does not return: it waits for the file writes still
  // running in the background, flushes the standard streams and ends the process with
  // `status` at once, skipping the exit-time code that would wait for that thread.
  [[nodiscard]] static int finish(int status);

 private:
  QCoro::Task<> run();

  EngineBridge& bridge_;
  std::function<void()> stopInput_;
  std::chrono::milliseconds grace_;
  bool exiting_ = false;
  QSocketNotifier* signalNotifier_ = nullptr;
};

}  // namespace kiosk
