// Whether the device has a network connection, for the sync status.
//
// The query is a seam: by default (Linux) a network interface other than loopback that is
// up and has an address counts as a connection, and so does a back office configured on this
// machine (the demo and test peers), which needs none; tests install their own answer. The
// query may throw, which its caller counts as offline. Engine thread only.
#pragma once

#include <functional>
#include <string_view>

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
  // True when the selected server's addresses all name this machine (and there is one).
  static bool serversOnLoopback();
  // "http://127.0.0.1:8080/x", "http://localhost", "http://[::1]:9": true.
  static bool isLoopbackUrl(std::string_view url);
};

}  // namespace pelmo
