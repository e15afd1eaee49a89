#include "grpc/ServerAddress.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pelmo {
namespace {

TEST(ServerAddress, SchemeDecidesTlsAndDefaultPort) {
  struct Case {
    const char* url;
    bool tls;
    const char* target;
  };
  const Case cases[] = {
      {"http://backoffice.example", false, "backoffice.example:80"},
      {"http://127.0.0.1:50051", false, "127.0.0.1:50051"},
      {"https://backoffice.example", true, "backoffice.example:443"},
      {"https://backoffice.example:8443", true, "backoffice.example:8443"},
      {"https://backoffice.example:8443/ignored/path?q=1", true, "backoffice.example:8443"},
      {"HTTP://upper.example:80", true, "upper.example:80"},  // only "http" exactly is plain
      {"grpcs://other.example:9000", true, "other.example:9000"},
      {"http://[::1]:50051", false, "[::1]:50051"},
  };
  for (const Case& c : cases) {
    const ServerAddress address = ServerAddress::parse(c.url);
    EXPECT_EQ(address.tls, c.tls) << c.url;
    EXPECT_EQ(address.target(), c.target) << c.url;
  }
}

TEST(ServerAddress, MalformedAddressesAreClearErrors) {
  const char* bad[] = {"",
                       "backoffice.example:443",
                       "://host",
                       "https://",
                       "https://:443",
                       "https://host:",
                       "https://host:0",
                       "https://host:65536",
                       "https://host:12ab",
                       "https://[::1",
                       "https://[::1]x",
                       "grpc://host-without-port",
                       "https://ho st:443"};
  for (const char* url : bad) {
    try {
      ServerAddress::parse(url);
      ADD_FAILURE() << "accepted " << url;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find("Malformed server address"), std::string::npos);
    }
  }
  // User information is refused without echoing it.
  try {
    ServerAddress::parse("https://user:secret@host:443");
    ADD_FAILURE();
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace pelmo
