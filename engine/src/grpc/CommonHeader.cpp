/*
 * Builds back-office request headers from the package name, the owned host table, the source
 * values and the clock. create takes one millisecond stamp and derives the transaction number from
 * it unless the caller gives one.
 */
#include "grpc/CommonHeader.h"

#include <cstdint>
#include <utility>

namespace pelmo {

namespace {

struct Target {
  std::string_view name;
  // Points into the TargetHosts passed to targetOf, so a Target is valid only while those hosts
  // live.
  const std::string* host;
};

// The package must match exactly: "g00.order.v1" gives Order API and hosts.order, while any other
// text, such as "g00.order.v2", falls back to gRPC API and hosts.general.
Target targetOf(std::string_view package, const CommonHeader::TargetHosts& hosts) {
  if (package == "g00.business.v1") return {"Business API", &hosts.business};
  if (package == "g00.items.v1") return {"Items API", &hosts.items};
  if (package == "g00.log.v1") return {"Log API", &hosts.log};
  if (package == "g00.order.v1") return {"Order API", &hosts.order};
  if (package == "g00.inventory.v1") return {"Inventory API", &hosts.inventory};
  if (package == "g00.common.v1") return {"Common API", &hosts.common};
  return {"gRPC API", &hosts.general};
}

}  // namespace

CommonHeader::CommonHeader(TargetHosts hosts, Clock clock)
    : hosts_(std::move(hosts)), clock_(std::move(clock)) {
  // An empty std::function would throw when called, so the system clock is put in its place.
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
}

api::v1::Common CommonHeader::create(std::string_view package, std::string_view api,
                                     std::optional<std::string_view> tranNo) const {
  const std::string timestamp = nowMillis();
  const Target target = targetOf(package, hosts_);

  api::v1::Common header;
  header.set_targetname(std::string(target.name));
  header.set_targetsvc(*target.host);
  header.set_targetpackage(std::string(package));
  header.set_targetapi(std::string(api));
  header.set_sourcesvc(source_.service.value_or(""));
  header.set_sourcever(source_.version.value_or(""));
  header.set_sourceaddr(source_.address.value_or(""));
  header.set_reqtimestamp(timestamp);
  // A given tranNo is sent as it is, not cut to five characters; only transactionNo cuts a given
  // text.
  header.set_tranno(tranNo ? std::string(*tranNo) : lastFive(timestamp));
  return header;
}

std::string CommonHeader::transactionNo(std::optional<std::string_view> text) const {
  return text ? lastFive(*text) : lastFive(nowMillis());
}

std::string CommonHeader::lastFive(std::string_view text) {
  // Count characters from the end by their lead bytes: cutting inside a UTF-8
  // sequence would make a text that the peer's parser rejects.
  std::size_t start = text.size();
  int characters = 0;
  // Example: "123456789" gives "56789"; a text of fewer than five characters is returned whole.
  while (start > 0 && characters < 5) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++characters;
  }
  return std::string(text.substr(start));
}

std::string CommonHeader::nowMillis() const {
  using namespace std::chrono;
  // floor truncates to whole milliseconds, so the stamp is the count since the clock's epoch
  // written as plain digits.
  const auto since = floor<milliseconds>(clock_()).time_since_epoch();
  return std::to_string(static_cast<std::int64_t>(since.count()));
}

}  // namespace pelmo
