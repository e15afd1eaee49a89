/*
 * Reads the admin PIN, named server endpoints and update server from a JSON file in the data
 * folder on first use, and holds them in one function-local Values. Every getter calls
 * ensureLoaded. `load` builds a fresh Values and assigns it whole, so a file that is not a JSON
 * object throws before anything changes, and a file that cannot be opened loads as empty.
 */
#include "Util/DeploymentConfig.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "DataFolder.h"

namespace pelmo {
namespace {

struct Values {
  bool loaded = false;
  std::optional<std::string> adminPin;
  std::map<std::string, DeploymentConfig::Endpoints> servers;
  std::optional<std::string> updateServer;
};

Values& values() {
  static Values held;
  return held;
}

// A key that is missing or not a string gives none; numbers are not converted.
std::optional<std::string> textAt(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

void DeploymentConfig::load(const std::filesystem::path& file) {
  Values fresh;
  fresh.loaded = true;
  std::ifstream in(file, std::ios::binary);
  if (in) {
    // Parsing without exceptions returns a discarded value on bad JSON, which then fails the
    // object check below.
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (!root.is_object())
      throw std::runtime_error("The deployment file " + file.string() + " is not a JSON object");
    fresh.adminPin = textAt(root, "adminPin");
    fresh.updateServer = textAt(root, "updateServer");
    auto servers = root.find("servers");
    if (servers != root.end() && servers->is_object()) {
      for (const auto& [name, entry] : servers->items()) {
        if (!entry.is_object()) continue;
        fresh.servers[name] = Endpoints{textAt(entry, "auth"), textAt(entry, "grpc")};
      }
    }
  }
  values() = std::move(fresh);
}

void DeploymentConfig::set(std::optional<std::string> adminPin,
                           std::map<std::string, Endpoints> servers) {
  const std::optional<std::string> updateServer = values().updateServer;
  values() = Values{true, std::move(adminPin), std::move(servers), updateServer};
}

void DeploymentConfig::setUpdateServer(std::optional<std::string> address) {
  // Loading first keeps a later file load from overwriting this address. Marking loaded covers an
  // unset data folder, where no load happens.
  ensureLoaded();
  values().loaded = true;
  values().updateServer = std::move(address);
}

const std::optional<std::string>& DeploymentConfig::updateServer() {
  ensureLoaded();
  return values().updateServer;
}

void DeploymentConfig::reset() {
  values() = Values{};
}

void DeploymentConfig::ensureLoaded() {
  if (values().loaded) return;
  // Returns without marking loaded, so getters give empty values now and read the file once the
  // folder is set.
  if (DataFolder::path().empty()) return;  // nothing to read before start-up sets it
  load(DataFolder::path() / kFileName);
}

const std::optional<std::string>& DeploymentConfig::defaultAdminPin() {
  ensureLoaded();
  return values().adminPin;
}

DeploymentConfig::Endpoints DeploymentConfig::server(const std::string& entry) {
  ensureLoaded();
  auto found = values().servers.find(entry);
  return found == values().servers.end() ? Endpoints{} : found->second;
}

}  // namespace pelmo
