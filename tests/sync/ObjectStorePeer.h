// The s3rver object store the CTest fixture started: its loopback endpoint.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

namespace pelmo::testing {

inline int s3rverPort() {
  std::ifstream file(S3RVER_PORT_FILE);
  int port = 0;
  if (!(file >> port)) throw std::runtime_error("s3rver is not running (no " S3RVER_PORT_FILE ")");
  return port;
}

inline std::string s3rverEndpoint() {
  return "http://127.0.0.1:" + std::to_string(s3rverPort());
}

}  // namespace pelmo::testing
