// The kiosk_engine module's entry: installs the engine's command domains and platform into the
// engine core the program already runs (EngineModule loads it).
#include "Database/DatabaseSlots.h"
#include "EngineDomains.h"
#include "payment/ReqVestranPtrm.h"

extern "C" __attribute__((visibility("default"))) void kiosk_engine_install(int terminalPort) {
  pelmo::installEngineDomains();
  if (terminalPort > 0) pelmo::payment::ReqVestranPtrm::instance().setPort(terminalPort);
}

extern "C" __attribute__((visibility("default"))) void kiosk_engine_close_databases() {
  pelmo::closeDatabases();
}
