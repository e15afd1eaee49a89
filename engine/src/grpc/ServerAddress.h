// A back-office server address ("http://host:port", "https://host") taken apart into
// what a gRPC channel needs.
//
// The scheme "http" (exactly, lower case) means a plain-text channel; any other scheme
// means TLS. Without a port "http" gets 80 and "https" 443; another scheme must name
// its port. A path, query or fragment after the authority is ignored. `parse` throws
// std::invalid_argument with a clear message for a malformed address (no scheme, no
// host, a bad port, user information). Pure value type, any thread.
#pragma once

#include <string>
#include <string_view>

namespace pelmo {

struct ServerAddress {
  bool tls = true;
  std::string host;  // without brackets, also for IPv6 literals
  int port = 0;

  static ServerAddress parse(std::string_view url);

  // The channel target "host:port" ("[v6]:port" for an IPv6 literal).
  std::string target() const;
};

}  // namespace pelmo
