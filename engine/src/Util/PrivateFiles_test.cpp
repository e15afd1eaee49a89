#include "Util/PrivateFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace pelmo {
namespace {

namespace fs = std::filesystem;
using State = PrivateFiles::FileState;

class PrivateFilesTest : public ::testing::Test {
 protected:
  PrivateFilesTest() {
    char pattern[] = "/tmp/private-files-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "elsewhere");
  }
  ~PrivateFilesTest() override { fs::remove_all(root_); }

  fs::path file(const fs::path& path, unsigned mode) {
    std::ofstream(path) << R"({"adminPin": "4821"})";
    fs::permissions(path, fs::perms(mode), fs::perm_options::replace);
    return path;
  }
  // The mode of the path itself (a link's own, not its target's); none when missing.
  static std::optional<unsigned> modeOf(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mode & 07777;
  }

  fs::path root_;
};

TEST_F(PrivateFilesTest, ARegularFileOpenToOthersIsNarrowedToItsOwner) {
  struct Case {
    unsigned before;
    State state;
    unsigned after;
  };
  const Case cases[] = {
      {0644, State::kNarrowed, 0600}, {0666, State::kNarrowed, 0600},
      {0755, State::kNarrowed, 0600}, {0604, State::kNarrowed, 0600},
      {0640, State::kNarrowed, 0600}, {0220, State::kNarrowed, 0200},  // owner may only write
      {0600, State::kPrivate, 0600},  {0400, State::kPrivate, 0400},
  };
  const fs::path path = root_ / "data" / "deployment.json";
  for (const Case& c : cases) {
    fs::remove(path);
    file(path, c.before);
    EXPECT_EQ(PrivateFiles::keepFilePrivate(path), c.state) << std::oct << c.before;
    EXPECT_EQ(modeOf(path), c.after) << std::oct << c.before;
    // The file is still whole.
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, R"({"adminPin": "4821"})");
  }
  fs::remove(path);
  EXPECT_EQ(PrivateFiles::keepFilePrivate(path), State::kMissing);
  EXPECT_FALSE(fs::exists(path));
}

// A link in the data folder may point at any file of the machine (another program's
// configuration, a shared file): nothing it points to is changed, and neither is the link.
TEST_F(PrivateFilesTest, ALinkOrAnythingButARegularFileIsLeftAlone) {
  const fs::path target = file(root_ / "elsewhere" / "shared.json", 0644);
  const fs::path link = root_ / "data" / "deployment.json";
  fs::create_symlink(target, link);
  EXPECT_EQ(PrivateFiles::keepFilePrivate(link), State::kNotRegular);
  EXPECT_EQ(modeOf(target), 0644u);
  EXPECT_TRUE(fs::is_symlink(link));

  // A link to a link, a dangling link, a folder and a pipe nobody writes to (no wait).
  const fs::path chained = root_ / "data" / "chained.json";
  fs::create_symlink(link, chained);
  EXPECT_EQ(PrivateFiles::keepFilePrivate(chained), State::kNotRegular);
  EXPECT_EQ(modeOf(target), 0644u);
  const fs::path dangling = root_ / "data" / "dangling.json";
  fs::create_symlink(root_ / "elsewhere" / "gone.json", dangling);
  EXPECT_EQ(PrivateFiles::keepFilePrivate(dangling), State::kNotRegular);
  EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "gone.json"));
  const fs::path folder = root_ / "data" / "folder.json";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms(0755), fs::perm_options::replace);
  EXPECT_EQ(PrivateFiles::keepFilePrivate(folder), State::kNotRegular);
  EXPECT_EQ(modeOf(folder), 0755u);
  const fs::path pipe = root_ / "data" / "pipe.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  fs::permissions(pipe, fs::perms(0666), fs::perm_options::replace);
  EXPECT_EQ(PrivateFiles::keepFilePrivate(pipe), State::kNotRegular);
  EXPECT_EQ(modeOf(pipe), 0666u);
}

}  // namespace
}  // namespace pelmo
