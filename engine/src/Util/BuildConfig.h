// The build constants that device start-up may replace from its start parameters.
// Written only during start-up, before the engine serves commands; engine thread only.
#pragma once

#include <string>

namespace pelmo {

class BuildConfig {
 public:
  // The client type code of the order-synchronisation messages.
  static inline std::string CLIENT_TYPE = std::string("000") + "10" + "10" + "10" + "000";

  // The name the application presents to the back office. Unless start-up replaced it,
  // it is computed at first use from the tablet flag.
  static const std::string& APP_DISTINCT_KEYWORD();
  static void setAppDistinctKeyword(std::string keyword);
  // The tablet start flag; read when APP_DISTINCT_KEYWORD is first used.
  static inline bool isTablet = false;
  // The debug start flag: among others it offers every built-in server entry.
  static inline bool DEBUG = false;
  // The package keyword that the login sends with the app registration.
  static inline std::string APP_PKG_DISTINCT_KEYWORD;
  // The kiosk start flag: a paid order's rows stay in the order tables instead of being
  // deleted and reported to the order sync. The kiosk program never passes it.
  static inline bool IS_KIOSK = true;
  // The kiosk brand's start flag: pagers always on, no card-receipt copies.
  static inline bool IS_ZUVRA = false;
};

}  // namespace pelmo
