// The token login against the back office's authentication server.
//
// `authenticate` posts {"userType", "id", "domain", "password", "token": null} as JSON
// to the base URL followed by "/v2/auth" and answers the reply's "token", or nothing
// when the login failed: no connection, a status outside 200-299, a reply that is not
// a JSON object or has no non-empty text token. Each failure writes one line that says
// why; no line ever shows the password or a token: a refusal is logged as its status and
// a short excerpt of its body, where a JSON body has every secret entry hidden and the
// password is hidden wherever it appears, byte for byte or JSON-escaped. A login over plain "http" works but warns once.
//
// `authenticate` blocks on the network (at most kTimeout): run it off the engine
// thread. It reads only the object's own copy of the base URL, so a copy of the `Auth`
// can be handed to a worker. Throws std::logic_error when no base URL was set.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace pelmo {

class Auth {
 public:
  static constexpr std::chrono::seconds kConnectTimeout{10};
  static constexpr std::chrono::seconds kTimeout{30};

  void setBaseUrl(std::string url) { baseUrl_ = std::move(url); }
  const std::optional<std::string>& baseUrl() const { return baseUrl_; }

  std::optional<std::string> authenticate(const std::string& domain, const std::string& id,
                                          const std::string& password,
                                          const std::string& userType) const;
  // The token of the server's answer (its HTTP status and body) to a login with
  // `password`, or nothing with the failure's line written, as `authenticate` does.
  static std::optional<std::string> readReply(long status, const std::string& reply,
                                              const std::string& password);

 private:
  std::optional<std::string> baseUrl_;
};

}  // namespace pelmo
