/*
 * Builds the process-wide DeviceSteps table on first call from the Device openers and OperationBL.
 * The steps reach each other through deviceSteps(), so replacing initPosDatabase also changes what
 * initDatabase opens. setCurrentStoreId and currentStoreId share one function-local static string.
 */
#include "sync/DeviceSteps.h"

#include "Database/BusinessLogic/OperationBL.h"
#include "Util/ProcessValues.h"
#include "device/Device.h"

namespace pelmo {
namespace {

// Stand-in for the engine's current store id until the device domain keeps it.
std::string& storeIdStandIn() {
  static std::string id;
  return id;
}

}  // namespace

DeviceSteps& deviceSteps() {
  static DeviceSteps steps{
      .initDatabase =
          [] {
            Json paths = Json::object();
            paths["posDbPath"] = deviceSteps().initPosDatabase();
            paths["traceDbPath"] = Device::initTraceDatabase();
            return paths;
          },
      .initPosDatabase =
          [] { return Device::initPosDatabase(OperationBL::instance().getPosDbPath()); },
      .initPosInfo =
          [] {
            OperationBL& operation = OperationBL::instance();
            // Sets the global terminal id and the current store id before the reply is built, so
            // both are in place once the step returns.
            currentStoreTerminalId = operation.getStoreTerminalId();
            deviceSteps().setCurrentStoreId(operation.getStoreId());
            Json info = Json::object();
            info["storeTerminalId"] = currentStoreTerminalId;
            info["storeId"] = operation.getStoreId();
            // employeeId is added only when currentEmployeeId holds a value.
            if (currentEmployeeId) info["employeeId"] = *currentEmployeeId;
            return info;
          },
      .setCurrentStoreId = [](const std::string& id) { storeIdStandIn() = id; },
      .currentStoreId = [] { return storeIdStandIn(); },
      .appPackageKeyword = [] { return std::string(); },
  };
  return steps;
}

}  // namespace pelmo
