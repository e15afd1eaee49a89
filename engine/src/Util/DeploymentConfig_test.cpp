/*
 * Checks that load reads the PIN and a server's endpoints from a JSON file, that a missing file
 * clears the values, and that text which is not a JSON object throws.
 */
#include "Util/DeploymentConfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo {
namespace {

TEST(DeploymentConfigTest, ReadsThePinAndTheServersFromTheFile) {
  testing::TempDatabaseFolder folder;
  const auto file = folder.path() / DeploymentConfig::kFileName;
  std::ofstream(file) << R"({"adminPin": "5",
      "servers": {"kzProduction": {"auth": "https://a", "grpc": "https://g"},
                  "development": "not an object"}})";
  DeploymentConfig::load(file);
  EXPECT_EQ(DeploymentConfig::defaultAdminPin(), "5");
  EXPECT_EQ(DeploymentConfig::server("kzProduction").grpc, "https://g");
  // An entry whose value is not an object leaves both endpoints unset; the load at 67 still
  // succeeds.
  EXPECT_EQ(DeploymentConfig::server("development").auth, std::nullopt);

  DeploymentConfig::load(folder.path() / "missing.json");
  EXPECT_EQ(DeploymentConfig::defaultAdminPin(), std::nullopt);

  std::ofstream(file) << "[1, 2";
  EXPECT_THROW(DeploymentConfig::load(file), std::runtime_error);
  DeploymentConfig::reset();
}

}  // namespace
}  // namespace pelmo
