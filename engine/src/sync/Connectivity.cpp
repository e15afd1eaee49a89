/*
 * Decides whether the device counts as online. An installed query always wins; otherwise the
 * answer is true when an IPv4 or IPv6 interface other than loopback is up and running, or when
 * every selected grpc and auth address names this machine. The query is kept in a function-local
 * static, which setQuery swaps while handing back the old one.
 */
#include "sync/Connectivity.h"

#include "Database/BusinessLogic/ServerList.h"
#include "Util/MyPrefs.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace pelmo {
namespace {

Connectivity::Query& installed() {
  static Connectivity::Query query;
  return query;
}

}  // namespace

bool Connectivity::isOnline() {
  const Query& query = installed();
  // An empty std::function tests false, so the platform check runs. A throw from interfacesUp
  // propagates before the server list is read.
  return query ? query() : interfacesUp() || serversOnLoopback();
}

bool Connectivity::serversOnLoopback() {
  MyPrefs& prefs = MyPrefs::instance();
  bool any = false;
  for (const char* key : {"grpc", "auth"}) {
    const std::optional<std::string> url = ServerList::selected(prefs, key);
    if (!url) continue;
    if (!isLoopbackUrl(*url)) return false;
    any = true;
  }
  return any;
}

bool Connectivity::isLoopbackUrl(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view host = url.substr(scheme + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  if (host.find('@') != std::string_view::npos) return false;  // user info: not a plain host
  if (host.starts_with("[")) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    // "[::1]:9" becomes "::1"; the port after the bracket is ignored.
    host = host.substr(1, close - 1);
    return host == "::1";
  }
  host = host.substr(0, host.find(':'));
  return host == "localhost" || host == "127.0.0.1";
}

Connectivity::Query Connectivity::setQuery(Query query) {
  return std::exchange(installed(), std::move(query));
}

bool Connectivity::interfacesUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    throw std::system_error(errno, std::generic_category(), "getifaddrs");
  bool online = false;
  // The loop condition stops at the first qualifying entry.
  for (const ifaddrs* entry = list; entry && !online; entry = entry->ifa_next) {
    if (!entry->ifa_addr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = entry->ifa_flags;
    online = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return online;
}

}  // namespace pelmo
