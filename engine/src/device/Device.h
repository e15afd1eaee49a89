// The device domain's opening of the databases into their process-wide slots.
//
// A database is put into its slot only after it has been built, so a failed open throws and
// leaves the slot holding what it held. The earlier database object is replaced, not closed.
// Engine thread only.
#pragma once

#include <string>

namespace pelmo {

class Device {
 public:
  // Opens the POS database file `posDbFileName` with the schema upgrades and returns its full
  // path; an empty name opens nothing and returns an empty text.
  static std::string initPosDatabase(const std::string& posDbFileName);
  // Opens "trace.db" and returns its full path.
  static std::string initTraceDatabase();
};

}  // namespace pelmo
