// The device domain's start-up steps that the login and the pairing run: opening the
// databases, resolving the store, terminal and employee ids, and the package keyword of the
// registration. A seam: until the device domain's own steps are installed, stand-ins built
// on the database openers serve. Engine thread only.
#pragma once

#include <functional>
#include <string>

#include "pelmo/Json.h"

namespace pelmo {

struct DeviceSteps {
  // {"posDbPath", "traceDbPath"}: the stored store's POS database ("" without a store) and
  // the trace database, each replacing the open one.
  std::function<Json()> initDatabase;
  // The stored store's POS database; "" (nothing opened) without a store.
  std::function<std::string()> initPosDatabase;
  // Makes the stored ids the engine's current ones and answers {"storeTerminalId",
  // "storeId", "employeeId", "TLog", "TLogPing"} without the entries that are none.
  std::function<Json()> initPosInfo;
  // The store id the engine works for now.
  std::function<void(const std::string&)> setCurrentStoreId;
  std::function<std::string()> currentStoreId;
  // The package keyword of the start flags.
  std::function<std::string()> appPackageKeyword;
};

DeviceSteps& deviceSteps();

}  // namespace pelmo
