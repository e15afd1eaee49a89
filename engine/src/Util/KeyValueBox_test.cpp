#include "Util/KeyValueBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Util/Log.h"
#include "Util/SecureRandom.h"

namespace pelmo {
namespace {

using namespace std::chrono;

class KeyValueBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("box-" + SecureRandom::uuidV4());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(KeyValueBoxTest, KeepsEveryTypeAcrossReopening) {
  const LocalDateTime when = local_days{2024y / June / 30} + 23h + 59min + 59s + 999ms;
  {
    KeyValueBox box(folder_, "b");
    EXPECT_TRUE(box.put("t", std::string("텍스트")));
    EXPECT_TRUE(box.put("i", std::int64_t{9007199254740993}));
    EXPECT_TRUE(box.put("f", true));
    EXPECT_TRUE(box.put("d", when));
    EXPECT_TRUE(box.put("gone", std::string("x")));
    EXPECT_TRUE(box.remove("gone"));
  }
  KeyValueBox box(folder_, "b");
  EXPECT_EQ(box.getText("t"), "텍스트");
  EXPECT_EQ(box.getInteger("i"), 9007199254740993);
  EXPECT_EQ(box.getFlag("f"), true);
  EXPECT_EQ(box.getDateTime("d"), when);
  EXPECT_EQ(box.getText("gone"), std::nullopt);
  EXPECT_THROW(box.getFlag("t"), TypeError);
  EXPECT_THROW(box.getText("i"), TypeError);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "b.json.tmp"));
}

TEST_F(KeyValueBoxTest, AnUnreadableFileIsMovedAsideAndLogged) {
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "b.json") << "{\"a\": 1.5, \"b\": \"x\"}";  // a double is no box value
  std::vector<std::string> lines;
  auto old = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  KeyValueBox box(folder_, "b");
  Log::setSink(old);
  EXPECT_EQ(box.getText("b"), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "b.json.corrupt"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("unreadable"), std::string::npos);
}

}  // namespace
}  // namespace pelmo
