// Process-wide values that device start-up and the store domain set and the rest of the
// engine reads. Plain globals on purpose: the engine runs on one thread and takes no
// locks (all reads and writes happen on the engine's event loop).
#pragma once

#include <optional>
#include <string>

namespace pelmo {

// The employee in whose name the terminal works; none until start-up sets it.
inline std::optional<std::string> currentEmployeeId;
// The employee whose shift is open on this terminal: set by cashier-in and the cashier state
// refresh, cleared by cashier-out.
inline std::optional<std::string> cashierInEmployeeId;
// This installation's store id, from the preferences (or the store row) at start-up.
inline std::string currentStoreId;
// This installation's store terminal id, from the preferences at start-up.
inline std::string currentStoreTerminalId;
// The server region of the start flags ("KZ" and "DEV_KZ" are the Kazakhstan regions).
inline std::string serverRegion;
// The cash drawer that new payment and drawer-log rows name; the cashier logic moves it.
// Until a cashier-in sets it, the terminal's first drawer.
inline std::string currentCashdrawSectionCode = "01";
// The platform's external storage folder; empty before device start-up.
inline std::string storageFolder;

}  // namespace pelmo
