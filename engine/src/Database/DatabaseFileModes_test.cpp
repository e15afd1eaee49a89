// Who may read the files the engine makes: after a fresh start, only its own user,
// whatever the umask it was started with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Database/PosDatabaseBuilder.h"
#include "Database/TraceDatabase.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Util/InstallationKey.h"
#include "Util/KeyValueBox.h"

namespace pelmo {
namespace {

unsigned modeOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 01000;  // none: never a valid mode
  return st.st_mode & 0777;
}

// The umask of a careless start, for the life of the object.
class OpenUmask {
 public:
  OpenUmask() : previous_(::umask(0)) {}
  ~OpenUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

TEST(DataFileModes, AFreshStartMakesOwnerOnlyFoldersAndFiles) {
  testing::TempDatabaseFolder temp;
  OpenUmask careless;
  const auto folder = temp.path() / "data" / "databases";
  sqlite::DatabaseOpener::setDatabasesFolder(folder);
  PosDatabaseFactory::databaseBuilder("pandro-S1.db").build();
  TraceDatabaseFactory::databaseBuilder("trace.db").build();
  const auto prefs = temp.path() / "data" / "prefs";
  KeyValueBox box(prefs, "default");
  ASSERT_TRUE(box.put("loginId", std::string("kiosk1")));
  InstallationKey::loadOrCreate(prefs);

  for (const auto& made : {temp.path() / "data", folder, prefs})
    EXPECT_EQ(modeOf(made), 0700u) << made;
  for (const auto& made : {folder / "pandro-S1.db", folder / "trace.db", prefs / "default.json",
                           prefs / InstallationKey::kFileName})
    EXPECT_EQ(modeOf(made), 0600u) << made;
  // Journals and write-ahead logs, where SQLite left them, carry the database's mode.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
}

TEST(DataFileModes, ADatabaseLeftOpenToOthersIsNarrowedWhenOpened) {
  testing::TempDatabaseFolder temp;
  const auto file = temp.path() / "trace-old.db";
  std::ofstream(file).close();
  std::filesystem::permissions(file, std::filesystem::perms(0644),
                               std::filesystem::perm_options::replace);
  TraceDatabaseFactory::databaseBuilder("trace-old.db").build();
  EXPECT_EQ(modeOf(file), 0600u);
}

}  // namespace
}  // namespace pelmo
