// The back-office simulator as a program: serves the demo store until SIGINT or
// SIGTERM. Prints one line "grpc=<port> auth=<port>" once it listens, so a script
// that passes port 0 learns the ports chosen.
//
//   backoffice-sim --port N --auth-port M [--user-type T] [--login-id I]
//                  [--domain D] [--password P] [--s3rver URL [--bucket B]] [--record PATH]
//
// With --s3rver (an S3-compatible store such as s3rver, credentials S3RVER/S3RVER) a
// demo catalogue is published there and named in the AllTables reply. --record appends one
// line per call received: its method path and "accepted" or "refused".
#include <csignal>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "BackOfficeSim.h"
#include "DemoCatalogue.h"
#include "DemoStore.h"

namespace {

int usage() {
  std::cerr << "usage: backoffice-sim --port N --auth-port M [--user-type T] [--login-id I]"
               " [--domain D] [--password P] [--s3rver URL [--bucket B]] [--record PATH]\n";
  return 2;
}

bool parsePort(const char* text, int& port) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  backoffice::Options options;
  std::optional<backoffice::ObjectStore> store;
  std::string bucket, record;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    if (flag == "--port") {
      if (!parsePort(value, options.grpcPort)) return usage();
    } else if (flag == "--auth-port") {
      if (!parsePort(value, options.authPort)) return usage();
    } else if (flag == "--user-type") {
      options.credentials.userType = value;
    } else if (flag == "--login-id") {
      options.credentials.id = value;
    } else if (flag == "--domain") {
      options.credentials.domain = value;
    } else if (flag == "--password") {
      options.credentials.password = value;
    } else if (flag == "--s3rver") {
      store.emplace();
      store->endpoint = value;
    } else if (flag == "--bucket") {
      bucket = value;
    } else if (flag == "--record") {
      record = value;
    } else {
      return usage();
    }
  }

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts

  try {
    std::ofstream recording;  // declared first: outlives the simulator's threads
    std::mutex lock;
    backoffice::BackOfficeSim sim(options);
    backoffice::installDemoStore(sim);
    if (!record.empty()) {
      recording.open(record, std::ios::app);
      if (!recording) throw std::runtime_error("cannot write " + record);
      sim.onReceived([&recording, &lock](const backoffice::Received& call) {
        std::lock_guard guard(lock);
        recording << call.method << ' ' << (call.accepted ? "accepted" : "refused") << std::endl;
      });
    }
    if (store) {
      if (!bucket.empty()) store->bucket = bucket;
      backoffice::publishDemoCatalogue(sim, *store);
    }
    std::cout << "grpc=" << sim.grpcPort() << " auth=" << sim.authPort() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
  } catch (const std::exception& error) {
    std::cerr << "backoffice-sim: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
