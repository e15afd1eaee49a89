/*
 * Holds the process's single data folder in a heap path that is never freed, so it stays valid
 * even while statics are destroyed.
 */
#include "DataFolder.h"

namespace pelmo {
namespace {

std::filesystem::path& slot() {
  static auto* folder = new std::filesystem::path();
  return *folder;
}

}  // namespace

void DataFolder::set(std::filesystem::path folder) {
  slot() = std::move(folder);
}

const std::filesystem::path& DataFolder::path() {
  return slot();
}

}  // namespace pelmo
