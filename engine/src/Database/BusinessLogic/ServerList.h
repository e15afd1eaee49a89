// The built-in list of back-office server entries and the choice among them.
//
// Six entries, each a label shown to staff and the secure addresses of its authentication
// and gRPC servers (deployment values, DeploymentConfig). The server region picks the list:
// "VPOS", "KZ", "DEV_KZ" and "ZUVRA" their own entries, any other region (and every region
// while the debug start flag is on) all six. The stored index counts within the region's
// list; one outside it reads as 0 and 0 is stored. Engine thread only; never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pelmo/Json.h"

namespace pelmo {

class MyPrefs;

class ServerList {
 public:
  // The entries of a region, in order: maps with "label", and "auth" and "grpc" where the
  // deployment configures them.
  static std::vector<Json> entries(std::string_view region, bool debug);
  // The entries of the current region and debug flag.
  static std::vector<Json> current();

  // The selected entry's value under the key, none when it has none; resets an index
  // outside the list to 0 in the preferences.
  static std::optional<std::string> selected(MyPrefs& prefs, std::string_view key);
  // The value under the key of every current entry, in order (none where absent).
  static std::vector<std::optional<std::string>> values(std::string_view key);
};

}  // namespace pelmo
