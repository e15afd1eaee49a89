/*
 * Shuts the databases down at exit: the trace flush runs only while the trace slot holds a
 * database, and only a std::exception from it is caught and logged before the slots are emptied.
 */
#include "Database/DatabaseSlots.h"

#include <exception>
#include <string>

#include "Database/BusinessLogic/TraceBL.h"
#include "Util/Log.h"

namespace pelmo {

void closeDatabases() {
  try {
    if (traceDatabaseSlot.hasValue()) TraceBL::instance().saveLogs();
  } catch (const std::exception& error) {
    Log::e("Exit", std::string("Trace flush at exit failed: ") + error.what());
  }
  posDatabaseSlot.set(nullptr);
  traceDatabaseSlot.set(nullptr);
}

}  // namespace pelmo
