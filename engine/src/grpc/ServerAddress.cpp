#include "grpc/ServerAddress.h"

#include <charconv>
#include <stdexcept>

namespace pelmo {

namespace {

[[noreturn]] void malformed(std::string_view url, std::string_view why) {
  throw std::invalid_argument("Malformed server address '" + std::string(url) +
                              "': " + std::string(why));
}

int parsePort(std::string_view url, std::string_view text) {
  int port = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, port);
  if (text.empty() || ec != std::errc() || ptr != end || port < 1 || port > 65535)
    malformed(url, "the port must be a number from 1 to 65535");
  return port;
}

}  // namespace

ServerAddress ServerAddress::parse(std::string_view url) {
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) malformed(url, "no scheme");
  const std::string_view scheme = url.substr(0, schemeEnd);
  std::string_view authority = url.substr(schemeEnd + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // The address is printed in this error: keep any password in it out of the message.
  if (authority.find('@') != std::string_view::npos)
    throw std::invalid_argument("Malformed server address: user information is not accepted");

  ServerAddress address;
  address.tls = scheme != "http";
  std::string_view portText;
  bool hasPort = false;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) malformed(url, "unclosed IPv6 literal");
    address.host = std::string(authority.substr(1, close - 1));
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') malformed(url, "text after the IPv6 literal");
      portText = rest.substr(1);
      hasPort = true;
    }
  } else {
    const auto colon = authority.find(':');
    address.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      hasPort = true;
    }
  }
  if (address.host.empty()) malformed(url, "no host");
  if (address.host.find_first_of(" \t\r\n") != std::string::npos)
    malformed(url, "white space in the host");

  if (hasPort) {
    address.port = parsePort(url, portText);
  } else if (scheme == "http") {
    address.port = 80;
  } else if (scheme == "https") {
    address.port = 443;
  } else {
    malformed(url, "no port, and the scheme has no default one");
  }
  return address;
}

std::string ServerAddress::target() const {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace pelmo
