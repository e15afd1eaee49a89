/*
 * Builds the server entries offered to staff as JSON maps and reads values out of the one the
 * preferences select. Each Entry pairs a deployment-configuration key with a display label. toJson
 * looks that key's endpoints up at call time. entries picks which Entry constants a region gets,
 * and current feeds it the process region and build debug flag. selected and values then read
 * string fields from those maps.
 */
#include "Database/BusinessLogic/ServerList.h"

#include "Util/BuildConfig.h"
#include "Util/DeploymentConfig.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"

namespace pelmo {
namespace {

struct Entry {
  const char* name;  // the entry's key in the deployment configuration
  // Stored under "label" in the entry's map, exactly as written here.
  const char* label;
};

constexpr Entry kDevelopment{"development", "\uAC1C\uBC1C\uC11C\uBC84 (DEV)"};
constexpr Entry kKzDevelopment{
    "kzDevelopment", "\u0420\u0430\u0437\u0440\u0430\u0431\u043E\u0442\u043A\u0430 (DEV-KZ)"};
constexpr Entry kVposProduction{"vposProduction", "\uC6B4\uC601\uC11C\uBC84 (VPOS)"};
constexpr Entry kKzProduction{
    "kzProduction",
    "\u0420\u0435\u0430\u043B\u044C\u043D\u0430\u044F-\u0432\u0435\u0440\u0441\u0438\u044F KZ "
    "(KZ)"};
constexpr Entry kZuvraDevelopment{"zuvraDevelopment", "\uAC1C\uBC1C\uC11C\uBC84 (ZUVRA)"};
constexpr Entry kZuvraProduction{"zuvraProduction", "\uC6B4\uC601\uC11C\uBC84 (ZUVRA)"};

// An endpoint the deployment leaves unset is left out of the map rather than stored as null, so
// valueOf later reads it as none.
Json toJson(const Entry& entry) {
  Json map = {{"label", entry.label}};
  const DeploymentConfig::Endpoints endpoints = DeploymentConfig::server(entry.name);
  if (endpoints.auth) map["auth"] = *endpoints.auth;
  if (endpoints.grpc) map["grpc"] = *endpoints.grpc;
  return map;
}

// Both a missing key and a non-string value, such as a number under "auth", come back as none.
std::optional<std::string> valueOf(const Json& entry, std::string_view key) {
  auto found = entry.find(std::string(key));
  if (found == entry.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::vector<Json> ServerList::entries(std::string_view region, bool debug) {
  std::vector<Entry> chosen;
  // "ALL" matches no named branch, so debug always falls through to the full list.
  if (debug) region = "ALL";
  if (region == "VPOS") {
    chosen = {kVposProduction};
  } else if (region == "KZ") {
    chosen = {kKzProduction};
  } else if (region == "DEV_KZ") {
    // Order sets what an index means: under "DEV_KZ", index 0 is the production entry and 1 the
    // development one.
    chosen = {kKzProduction, kKzDevelopment};
  } else if (region == "ZUVRA") {
    chosen = {kZuvraProduction};
  } else {
    // Every region not named above gets all six entries, in this order.
    chosen = {kDevelopment,  kKzDevelopment,    kVposProduction,
              kKzProduction, kZuvraDevelopment, kZuvraProduction};
  }
  std::vector<Json> list;
  for (const Entry& entry : chosen) list.push_back(toJson(entry));
  return list;
}

// The region and flag are read anew on every call, so two calls can disagree if either changes
// between them.
std::vector<Json> ServerList::current() {
  return entries(serverRegion, BuildConfig::DEBUG);
}

std::optional<std::string> ServerList::selected(MyPrefs& prefs, std::string_view key) {
  const std::vector<Json> list = current();
  std::int64_t index = prefs.serverIndex();
  // Every branch yields at least one entry, so index 0 always exists. For example, a stored 5 from
  // the full list read under "KZ" (one entry) becomes 0 and is saved.
  if (index < 0 || index >= static_cast<std::int64_t>(list.size())) {
    index = 0;
    prefs.setServerIndex(0);
  }
  return valueOf(list[static_cast<std::size_t>(index)], key);
}

std::vector<std::optional<std::string>> ServerList::values(std::string_view key) {
  std::vector<std::optional<std::string>> out;
  // Yields one slot per current entry, so positions line up with the indexes selected uses.
  for (const Json& entry : current()) out.push_back(valueOf(entry, key));
  return out;
}

}  // namespace pelmo
