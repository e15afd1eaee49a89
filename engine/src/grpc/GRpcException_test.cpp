#include "grpc/GRpcException.h"

#include <gtest/gtest.h>

namespace pelmo {
namespace {

TEST(GRpcException, MapsUnauthenticatedAndUnavailableOnly) {
  const std::pair<const char*, const char*> cases[] = {{"16", "EC0001"}, {"14", "EC9999"},
                                                       {"13", "13"},     {"4", "4"},
                                                       {"7", "7"},       {"EC0000", "EC0000"}};
  for (const auto& [given, stored] : cases)
    EXPECT_EQ(GRpcException(given, "m").code(), stored) << given;

  const GRpcException unreachable("14", "connection refused");
  EXPECT_STREQ(unreachable.what(), "GRpcException: [EC9999] connection refused");
  const GRpcException server(GRpcException::verbatim, "16", "");
  EXPECT_EQ(server.code(), "16");
  EXPECT_STREQ(server.what(), "GRpcException: [16] ");
}

}  // namespace
}  // namespace pelmo
