// Whether the device has a network connection, for the sync status.
//
// The query is a seam: by default (Linux) a network interface other than loopback that is
// up and has an address counts as a connection; tests install their own answer. The query
// may throw, which its caller counts as offline. Engine thread only.
#pragma once

#include <functional>

namespace pelmo {

class Connectivity {
 public:
  using Query = std::function<bool()>;

  // True when any connection is available; throws when the platform cannot tell.
  static bool isOnline();
  // Replaces the query; an empty one restores the platform's. Returns the previous one.
  static Query setQuery(Query query);
  // The platform's own answer.
  static bool interfacesUp();
};

}  // namespace pelmo
