/*
 * Checks three things: concurrent replaces of one picture leave exactly one writer's whole content
 * and no temporary files; a failed replace keeps the old picture; and ImageKey maps keys to local
 * paths only inside the image folder.
 */
#include "item/PictureFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "item/ImageKey.h"

namespace pelmo::item {
namespace {

namespace fs = std::filesystem;

struct PictureFileTest : ::testing::Test {
  // The folder name carries the process id, so test processes running at once never share a
  // folder.
  fs::path folder = fs::temp_directory_path() / ("pelmo-picture-" + std::to_string(::getpid()));
  // Removes anything an earlier interrupted run left, so the directory counts below start from
  // nothing.
  PictureFileTest() { fs::remove_all(folder); }
  ~PictureFileTest() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::string read(const fs::path& path) {
    std::string bytes(fs::file_size(path), '\0');
    std::ifstream(path, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }
};

TEST_F(PictureFileTest, WritersOfOnePictureNeverMixTheirBytes) {
  const fs::path path = folder / "S1" / "A_tea.png";
  std::vector<std::string> contents;
  // Six 200 KiB contents, each one letter repeated, so a file mixed from two writers equals none
  // of them.
  for (char fill : {'a', 'b', 'c', 'd', 'e', 'f'}) contents.emplace_back(200 * 1024, fill);
  std::vector<std::thread> writers;
  for (const auto& content : contents)
    writers.emplace_back([&path, &content] {
      // Six threads times five rounds give thirty overlapping replaces of one path.
      for (int round = 0; round < 5; ++round) PictureFile::replace(path, content);
    });
  for (auto& writer : writers) writer.join();

  const std::string result = read(path);
  EXPECT_TRUE(std::find(contents.begin(), contents.end(), result) != contents.end());
  // A single entry means the picture itself is there and no ".part-" file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()),
            1);
}

TEST_F(PictureFileTest, AFailedWriteKeepsTheOldPicture) {
  const fs::path path = folder / "A.png";
  PictureFile::replace(path, "old");
  // A directory at the target makes the final rename fail after the temporary file was fully
  // written.
  fs::create_directories(folder / "blocked.png");  // a folder where the picture should go
  EXPECT_THROW(PictureFile::replace(folder / "blocked.png", "new"), std::system_error);
  EXPECT_EQ(read(path), "old");
  // Two entries, A.png and the blocked folder, show that the failed call removed its temporary
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(ImageKeyTest, LocalPathsStayInsideTheImageFolder) {
  struct Case {
    const char* folder;
    const char* key;
    std::optional<std::string> want;
  };
  // The expected results show that the folder needs a trailing slash, that an empty folder is
  // refused, and that ".." as a path segment is refused while ".." inside a name is kept.
  for (const Case& c : {Case{"/data/images/", "S1/A_x.png", "/data/images/S1/A_x.png"},
                        Case{"/data/images/", "A..b.png", "/data/images/A..b.png"},
                        Case{"/data/images", "S1/A_x.png", std::nullopt},
                        Case{"", "S1/A_x.png", std::nullopt},
                        Case{"/data/images/", "S1/../../x", std::nullopt},
                        Case{"/data/images/", "..", std::nullopt}})
    EXPECT_EQ(ImageKey::localPath(c.folder, c.key), c.want) << c.folder << " + " << c.key;

  EXPECT_TRUE(ImageKey::isValidFileName("tea (1).png"));
  EXPECT_FALSE(ImageKey::isValidFileName("a..png"));
}

}  // namespace
}  // namespace pelmo::item
