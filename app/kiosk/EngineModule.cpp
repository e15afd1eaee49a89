#include "EngineModule.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <iostream>

#include "Engine.h"

namespace kiosk {

namespace {

// The module's database closing, once it is installed; engine thread only.
void (*moduleCloseDatabases)() = nullptr;

void load(const std::string& file, int terminalPort) {
  // Local: the module's libraries stay out of the program's own symbol lookups.
  void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  using Install = void (*)(int);
  using Close = void (*)();
  auto install = module ? reinterpret_cast<Install>(::dlsym(module, "kiosk_engine_install")) : nullptr;
  auto close =
      install ? reinterpret_cast<Close>(::dlsym(module, "kiosk_engine_close_databases")) : nullptr;
  if (!close) {
    std::cerr << "kiosk: cannot load the engine module " << file << ": " << ::dlerror() << "\n";
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(1); },
                              Qt::QueuedConnection);
    return;
  }
  install(terminalPort);  // the module stays loaded for the life of the process
  moduleCloseDatabases = close;
}

}  // namespace

EngineModule::EngineModule(QString file, int terminalPort)
    : file_(file.toStdString()), terminalPort_(terminalPort), opened_(gate_.get_future().share()) {}

void EngineModule::start() {
  pelmo::Engine::instance().post([opened = opened_, file = file_, terminalPort = terminalPort_] {
    if (opened.get()) load(file, terminalPort);
  });
}

EngineModule::~EngineModule() {
  if (!released_) gate_.set_value(false);
}

void EngineModule::release() {
  if (released_) return;
  released_ = true;
  gate_.set_value(true);
}

void EngineModule::closeDatabases() {
  if (moduleCloseDatabases) moduleCloseDatabases();
}

}  // namespace kiosk
