#include "sync/Connectivity.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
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
  return query ? query() : interfacesUp();
}

Connectivity::Query Connectivity::setQuery(Query query) {
  return std::exchange(installed(), std::move(query));
}

bool Connectivity::interfacesUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    throw std::system_error(errno, std::generic_category(), "getifaddrs");
  bool online = false;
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
