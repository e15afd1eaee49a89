// Loads the engine's command domains (the kiosk_engine module beside the program) on the
// engine thread, once released.
//
// `start` starts the engine and queues the load as the engine thread's first task, held until
// `release`: every command the app posts meanwhile queues behind it and so meets the domains
// installed, in its order. The program releases it when the first frame is drawn, so that
// loading the module and its libraries does not delay the first screen, and in any case before
// the engine is drained or stopped. A module that cannot be loaded ends the program with
// status 1.
#pragma once

#include <QString>
#include <future>
#include <string>

namespace kiosk {

class EngineModule {
 public:
  EngineModule(QString file, int terminalPort);
  ~EngineModule();
  EngineModule(const EngineModule&) = delete;
  EngineModule& operator=(const EngineModule&) = delete;

  // Starts the engine (its thread and workers) with the held load as its first task. Nothing
  // may be posted to the engine before. Any thread: starting waits until the engine thread
  // runs, so the program does it on a thread of its own.
  void start();

  // Lets the engine thread load the module; later calls change nothing. Destroyed unreleased
  // (the program ended before it drew anything), it lets the engine thread pass without loading.
  void release();

  // Engine thread, at the program's end: closes the engine's databases through the module
  // (pelmo::closeDatabases); nothing when the module was never loaded, as then no database
  // was opened.
  static void closeDatabases();

 private:
  std::string file_;
  int terminalPort_;
  std::promise<bool> gate_;
  std::shared_future<bool> opened_;
  bool released_ = false;
};

}  // namespace kiosk
