/*
 * Keeps the process-wide downloader: `current` hands out the installed one or, when none is
 * installed, a fallback whose download always throws; `install` only swaps a pointer and never
 * deletes either downloader.
 */
#include "sync/UpdateDownloader.h"

#include <stdexcept>

namespace pelmo {
namespace {

class NoDownloader final : public UpdateDownloader {
 public:
  void download(std::string, std::string, OnStatus) override {
    throw std::runtime_error("This platform cannot install an application package");
  }
};

NoDownloader none;
UpdateDownloader* installed = nullptr;

}  // namespace

UpdateDownloader& UpdateDownloader::current() {
  return installed ? *installed : none;
}

UpdateDownloader* UpdateDownloader::install(UpdateDownloader* downloader) {
  UpdateDownloader* previous = installed;
  installed = downloader;
  return previous;
}

}  // namespace pelmo
