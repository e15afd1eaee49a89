/*
 * Runs the program's shutdown. `exitProgram` guards against a second request and starts the `run`
 * coroutine. `run` stops input, awaits the bridge's quit within the grace time, logs how long that
 * took and leaves the event loop with code 0. `drainEngine` is called from the bridge's stop path
 * and blocks its caller on a future until the engine thread has closed the databases. SIGINT and
 * SIGTERM become a byte on a socket pair, which the event loop reads before calling `exitProgram`.
 * `finish` reads a flag that any thread may set, and when the flag is set it ends the process
 * without the exit-time code.
 */
#include "platform/ProgramExit.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>

#include "Engine.h"
#include "Util/AtomicFile.h"
#include "engine/EngineBridge.h"
#include "platform/AppLog.h"

#ifndef _WIN32
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kiosk {
namespace {

// This is atomic because `noteThreadLeftBehind` may run on any thread while `finish` reads the
// flag on the main thread.
std::atomic<bool> threadLeftBehind{false};

#ifndef _WIN32
// The signal handler writes to end 1, and the QSocketNotifier watches end 0 on the event loop.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: the event loop reads the byte.
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}
#endif

}  // namespace

OrderlyExit::OrderlyExit(EngineBridge& bridge, std::function<void()> stopInput,
                         std::chrono::milliseconds grace, QObject* parent)
    : QObject(parent), bridge_(bridge), stopInput_(std::move(stopInput)), grace_(grace) {}

OrderlyExit::~OrderlyExit() {
#ifndef _WIN32
  if (signalNotifier_) {
    // The default handlers come back only when ours were installed, so a signal that arrives after
    // this object is gone ends the process instead of writing to a pipe whose reader has been
    // destroyed.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
#endif
}

void OrderlyExit::exitProgram() {
  // A signal and an admin screen can both ask. The second request returns here before anything is
  // logged or stopped.
  if (exiting_) return;
  exiting_ = true;
  AppLog::info([] { return QStringLiteral("Program exit requested"); }, "Exit");
  // The task is not awaited: exitProgram returns while `run` waits on the bridge, and the rest of
  // `run` goes on from the event loop.
  run();
}

QCoro::Task<> OrderlyExit::run() {
  if (stopInput_) stopInput_();
  const auto started = std::chrono::steady_clock::now();
  // The bridge refuses new commands, waits for those in flight, then drains and stops the
  // engine (its stop function, set by the program, calls drainEngine).
  co_await bridge_.quit(grace_);
  const auto spent =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  AppLog::info([spent] { return QStringLiteral("Engine stopped after %1 ms").arg(spent.count()); },
               "Exit");
  QCoreApplication::exit(0);
}

bool OrderlyExit::drainEngine(std::chrono::milliseconds limit,
                              std::function<void()> closeDatabases) {
  pelmo::Engine& engine = pelmo::Engine::instance();
  // The promise is shared with the posted task because, after a timeout, the task can still run
  // later and must find its promise alive.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  engine.post([done, closeDatabases = std::move(closeDatabases)] {
    closeDatabases();
    done->set_value();
  });
  // This blocks the calling thread for at most `limit`. Example: a 3 s limit with a busy engine
  // gives false after 3 s, and the posted task stays queued.
  return finished.wait_for(limit) == std::future_status::ready;
}

void OrderlyExit::noteThreadLeftBehind() { threadLeftBehind = true; }

int OrderlyExit::finish(int status) {
  // When no thread was left behind, the status is handed back so `main` returns normally.
  if (!threadLeftBehind) return status;
  AppLog::info([] { return QStringLiteral("A thread was left behind: the program ends without its exit-time code"); },
               "Exit");
  pelmo::AtomicFile::waitForLaterWrites();
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(nullptr);
  // `_Exit` skips `atexit` handlers and static destructors, so the streams are flushed by hand
  // first, or buffered output would be lost.
  std::_Exit(status);
}

void OrderlyExit::installSignalHandlers() {
#ifndef _WIN32
  // A second call keeps the installed pipe and handlers.
  if (signalNotifier_) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
    AppLog::error([] { return QStringLiteral("No signal pipe; SIGINT/SIGTERM end at once"); }, "Exit");
    return;
  }
  // The notifier is a child of this object. It fires on the event loop, where `exitProgram` may
  // run, which the signal handler may not do.
  signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(signalNotifier_, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
    exitProgram();
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // With SA_RESTART, system calls that the signal interrupts are restarted instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
#endif
}

}  // namespace kiosk
