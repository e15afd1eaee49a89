// termsim: the card-terminal simulator as a program.
// Usage: termsim [--port N] [--port-file PATH] [--script "STEPS"] [--connections N]
//                [--lifetime SECONDS] [--record PATH]
// Port 0 picks a free port; the port is printed on the first line of the output (and
// written to the port file). The script applies to every connection (TermSim.h). --record
// appends each request frame the terminal received as one line (bytes outside printable
// ASCII as "."), so a test or a person can see what the kiosk asked for.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <thread>

#include "TermSim.h"

int main(int argc, char** argv) {
  int port = 13855;
  int connections = 0;
  int lifetime = 0;
  std::string portFile, record;
  std::string script = termsim::kDefaultScript;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue)
      port = std::atoi(argv[++i]);
    else if (arg == "--port-file" && hasValue)
      portFile = argv[++i];
    else if (arg == "--script" && hasValue)
      script = argv[++i];
    else if (arg == "--connections" && hasValue)
      connections = std::atoi(argv[++i]);
    else if (arg == "--record" && hasValue)
      record = argv[++i];
    else if (arg == "--lifetime" && hasValue)
      lifetime = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr,
                   "usage: %s [--port N] [--port-file PATH] [--script STEPS] "
                   "[--connections N] [--lifetime SECONDS] [--record PATH]\n",
                   argv[0]);
      return 2;
    }
  }
  if (port < 0 || port > 65535) {
    std::fprintf(stderr, "termsim: bad port %d\n", port);
    return 2;
  }
  try {
    termsim::TermSim sim(static_cast<std::uint16_t>(port));
    sim.SetDefaultScript(script);
    sim.StopAfter(connections);
    std::printf("%u\n", static_cast<unsigned>(sim.Port()));
    std::fflush(stdout);
    if (!portFile.empty()) {
      const std::string tmp = portFile + ".tmp";
      std::ofstream(tmp) << sim.Port() << "\n";
      std::rename(tmp.c_str(), portFile.c_str());
    }
    const auto start = std::chrono::steady_clock::now();
    std::size_t recorded = 0;
    while (sim.Running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!record.empty()) {
        const auto sessions = sim.Sessions();
        if (sessions.size() > recorded) {
          std::ofstream out(record, std::ios::app);
          for (; recorded < sessions.size(); ++recorded) {
            std::string line = sessions[recorded].request;
            for (char& c : line)
              if (c < 0x20 || c > 0x7e) c = '.';
            out << line << "\n";
          }
        }
      }
      if (lifetime > 0 && std::chrono::steady_clock::now() - start > std::chrono::seconds(lifetime))
        break;
    }
    sim.Stop();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "termsim: %s\n", e.what());
    return 1;
  }
}
