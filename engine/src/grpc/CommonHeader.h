// The `Common` header of back-office requests, and the success rule of replies.
//
// `CommonHeader` builds a fresh header for every request: the target service named
// by the call's package, the client's three source values, the request time and a
// transaction number. It owns copies of the source values and the target host
// names (deployment configuration) and a clock, read once per header so that the
// time stamp and the transaction number derived from it always agree. Not
// thread-safe: it lives on the engine thread with the client that owns it. Throws
// only what the clock or the allocator throws.
//
// A reply succeeded only when its header's result code is exactly "00"; an empty
// code, "0", "000" or a reply without a header are failures.
#pragma once

#include <api/v1/common.pb.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelmo {

class CommonHeader {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // Host names of the back-office services, one per target package; `general`
  // serves every package not listed.
  struct TargetHosts {
    std::string business;
    std::string items;
    std::string log;
    std::string order;
    std::string inventory;
    std::string common;
    std::string general;
  };

  // Values that identify the caller in every header; an unset value is sent as "".
  struct Source {
    std::optional<std::string> service;  // the app's build keyword
    std::optional<std::string> version;  // the program's version name
    std::optional<std::string> address;  // the store terminal id
  };

  // An empty clock reads the system clock.
  explicit CommonHeader(TargetHosts hosts, Clock clock = {});

  void setSource(Source source) { source_ = std::move(source); }
  const Source& source() const { return source_; }

  // A new header for one request. Without `tranNo` the transaction number is the
  // last five characters of the header's own time stamp.
  api::v1::Common create(std::string_view package, std::string_view api,
                         std::optional<std::string_view> tranNo = std::nullopt) const;

  // The transaction number shared by the messages of one streamed batch: the last
  // five characters of `text`, or of the current time in milliseconds.
  std::string transactionNo(std::optional<std::string_view> text = std::nullopt) const;

  static bool succeeded(const api::v1::Common& header) { return header.rescode() == "00"; }

  // For any reply envelope; a reply that carries no header has failed.
  template <class Reply>
  static bool succeeded(const Reply& reply) {
    return reply.has_common() && succeeded(reply.common());
  }

  // The last five characters of `text` (whole UTF-8 characters, never a split one).
  static std::string lastFive(std::string_view text);

 private:
  std::string nowMillis() const;

  TargetHosts hosts_;
  Clock clock_;
  Source source_;
};

}  // namespace pelmo
