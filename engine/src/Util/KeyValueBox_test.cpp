#include "Util/KeyValueBox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <map>
#include <vector>

#include "Util/AtomicFile.h"
#include "Util/InstallationKey.h"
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

// An unchanged value is not written again; after a failed save the same value is.
TEST_F(KeyValueBoxTest, RewritesOnlyWhatTheFileDoesNotHold) {
  KeyValueBox box(folder_, "b");
  const auto file = folder_ / "b.json";
  ASSERT_TRUE(box.put("t", std::string("a")));
  std::filesystem::remove(file);
  EXPECT_TRUE(box.put("t", std::string("a")));
  EXPECT_TRUE(box.put(std::map<std::string, KeyValueBox::Value>{{"t", std::string("a")}}));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(box.put("t", std::string("b")));
  EXPECT_TRUE(std::filesystem::exists(file));

  // The temporary file's name taken by a folder: the save fails, the memory keeps "c".
  std::filesystem::create_directory(folder_ / "b.json.tmp");
  auto old = Log::setSink([](std::string_view) {});
  EXPECT_FALSE(box.put("t", std::string("c")));
  Log::setSink(old);
  std::filesystem::remove(folder_ / "b.json.tmp");
  EXPECT_TRUE(box.put("t", std::string("c")));
  EXPECT_EQ(KeyValueBox(folder_, "b").getText("t"), "c");
}

// A background write reaches the file in the box's order: a later put waits for it, and
// one that failed is written again by the next put, even of a value the memory holds.
TEST_F(KeyValueBoxTest, ABackgroundWriteKeepsTheOrderAndIsRedoneAfterAFailure) {
  using Values = std::map<std::string, KeyValueBox::Value>;
  const auto stored = [&](const char* key) { return KeyValueBox(folder_, "b").getText(key); };
  {
    KeyValueBox box(folder_, "b");
    box.putLater(Values{{"t", std::string("a")}, {"u", std::string("x")}});
    EXPECT_EQ(box.getText("t"), "a");
    EXPECT_TRUE(box.put("t", std::string("b")));
    EXPECT_EQ(stored("t"), "b");
    EXPECT_EQ(stored("u"), "x");
    // Its future tells when the file holds the values.
    EXPECT_TRUE(box.putLater(Values{{"t", std::string("c")}}).get());
    EXPECT_EQ(stored("t"), "c");
    EXPECT_TRUE(box.putLater(Values{{"t", std::string("c")}}).get());

    std::filesystem::create_directory(folder_ / "b.json.tmp");
    auto old = Log::setSink([](std::string_view) {});
    EXPECT_FALSE(box.putLater(Values{{"t", std::string("d")}}).get());
    Log::setSink(old);
    EXPECT_EQ(stored("t"), "c");
    std::filesystem::remove(folder_ / "b.json.tmp");
    EXPECT_TRUE(box.put("t", std::string("d")));
    EXPECT_EQ(stored("t"), "d");
    box.putLater(Values{{"t", std::string("e")}});
  }
  // Closing the box waits for its last write.
  EXPECT_EQ(stored("t"), "e");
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

// A box whose file exists but cannot be read keeps that file as it is and tells every
// writer so; only a missing file makes a new box.
TEST_F(KeyValueBoxTest, AFileThatCannotBeReadIsNeverReplaced) {
  const std::string stored = R"({"loginId": "kiosk1", "loginPassword": "x", "storeId": "s1"})";
  struct Case {
    const char* name;
    int error;  // met through the read seam; 0: a folder stands where the file should be
  };
  for (const Case& c : {Case{"no permission", EACCES}, Case{"I/O error", EIO},
                        Case{"folder in its place", 0}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const auto file = folder_ / "default.json";
    if (c.error != 0) {
      std::ofstream(file) << stored;
    } else {
      std::filesystem::create_directories(file / "inside");
    }
    auto oldFault = AtomicFile::setReadFault(
        [&](const std::filesystem::path& p) { return p == file ? c.error : 0; });
    std::vector<std::string> lines;
    auto oldSink = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
    KeyValueBox box(folder_, "default");
    const bool put = box.put("serverIndex", std::int64_t{1});
    const bool removed = box.remove("loginId");
    const bool later =
        box.putLater(std::map<std::string, KeyValueBox::Value>{{"storeId", std::string("s2")}})
            .get();
    Log::setSink(oldSink);
    AtomicFile::setReadFault(oldFault);

    EXPECT_TRUE(box.readOnly());
    EXPECT_FALSE(put);
    EXPECT_FALSE(removed);
    EXPECT_FALSE(later);
    EXPECT_EQ(box.getInteger("serverIndex"), std::nullopt);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot be read"), std::string::npos) << lines[0];
    if (c.error != 0) {
      EXPECT_EQ(AtomicFile::read(file), stored);
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "default.json.corrupt"));
  }
  // A missing file is a new box, written on the first put.
  std::filesystem::remove_all(folder_);
  KeyValueBox fresh(folder_, "default");
  EXPECT_FALSE(fresh.readOnly());
  EXPECT_TRUE(fresh.put("serverIndex", std::int64_t{1}));
}

TEST_F(KeyValueBoxTest, AnInstallationKeyThatCannotBeReadIsNeverRegenerated) {
  std::filesystem::create_directories(folder_);
  const std::string key = InstallationKey::loadOrCreate(folder_);
  const auto file = folder_ / InstallationKey::kFileName;
  auto oldFault = AtomicFile::setReadFault(
      [&](const std::filesystem::path& p) { return p == file ? EACCES : 0; });
  EXPECT_THROW(InstallationKey::loadOrCreate(folder_), std::system_error);
  AtomicFile::setReadFault(oldFault);
  EXPECT_EQ(AtomicFile::read(file), key);
  EXPECT_EQ(InstallationKey::loadOrCreate(folder_), key);

  // A folder where the key file should be: an error, not a new key.
  const auto other = folder_ / "other";
  std::filesystem::create_directories(other / InstallationKey::kFileName);
  EXPECT_THROW(InstallationKey::loadOrCreate(other), std::system_error);
  EXPECT_TRUE(std::filesystem::is_directory(other / InstallationKey::kFileName));
}

}  // namespace
}  // namespace pelmo
