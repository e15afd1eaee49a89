// The installation's deployment values, kept out of the program: the staff screens' default
// admin PIN and the addresses of the back-office servers of each built-in server entry.
//
// They are read from the JSON file "deployment.json" in the engine's data folder, e.g.
//   {"adminPin": "…",
//    "servers": {"development": {"auth": "https://…", "grpc": "https://…"}, …},
//    "updateServer": "http://…"}
// on first use (or from a given file with `load`). The server keys are the entry names of
// ServerList. A missing file or key leaves that value unset; a file that is not such a
// JSON object throws std::runtime_error from the first read. Engine thread only.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace pelmo {

class DeploymentConfig {
 public:
  static constexpr const char* kFileName = "deployment.json";

  struct Endpoints {
    std::optional<std::string> auth;
    std::optional<std::string> grpc;
  };

  // Reads the file now, replacing every value held; a missing file clears them.
  static void load(const std::filesystem::path& file);
  // Replaces the values without a file (tests and embedders).
  static void set(std::optional<std::string> adminPin, std::map<std::string, Endpoints> servers);
  // Forgets the values; the next read loads the data folder's file again.
  static void reset();

  static const std::optional<std::string>& defaultAdminPin();
  // The endpoints of a server entry; both unset when the entry is not configured.
  static Endpoints server(const std::string& entry);
  // The plain-HTTP file server of application updates; unset when not configured.
  static const std::optional<std::string>& updateServer();
  static void setUpdateServer(std::optional<std::string> address);

 private:
  static void ensureLoaded();
};

}  // namespace pelmo
