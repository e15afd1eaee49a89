// One engine command domain ("device", "order", ...): answers the methods of its commands.
//
// `invoke` answers either at once (a response map) or later (a coroutine that yields the
// response map); the facade passes an immediate answer on at once. A method the domain does
// not serve raises ApiException 501 "Not implemented". A pending answer must own what it
// needs: take params by value into the coroutine, never a reference to the argument. The
// facade keeps the domain alive while its answer is pending. Engine thread only.
#pragma once

#include <asio.hpp>
#include <string>
#include <variant>

#include "pelmo/Json.h"

namespace pelmo {

class Domain {
 public:
  using Answer = std::variant<Json, asio::awaitable<Json>>;

  virtual ~Domain() = default;
  virtual Answer invoke(const std::string& method, const Json& params) = 0;
};

}  // namespace pelmo
