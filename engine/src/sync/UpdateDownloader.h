// The platform's application-update downloader: fetches a package from a URL into a named
// file, installs it (only when its publisher signature matches the installed program's)
// and reports its progress as a stream of statuses.
//
// `download` starts the work and returns; the statuses arrive on the engine thread through
// the callback, in order, as long as the downloader runs. It throws when it cannot start.
// This platform has no such downloader: the default one throws at once. Tests and other
// platforms install their own (`install`; the caller keeps it alive). Engine thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pelmo {

class UpdateDownloader {
 public:
  enum class Kind {
    Downloading,
    Installing,
    AlreadyRunning,
    PermissionDenied,
    InternalError,
    DownloadError,
    ChecksumError
  };
  struct Status {
    Kind kind = Kind::Downloading;
    std::optional<std::string> value;  // the progress of a downloading status
  };
  using OnStatus = std::function<void(const Status&)>;

  virtual ~UpdateDownloader() = default;
  virtual void download(std::string url, std::string fileName, OnStatus onStatus) = 0;

  static UpdateDownloader& current();
  // nullptr restores the default; returns the previous downloader.
  static UpdateDownloader* install(UpdateDownloader* downloader);
};

}  // namespace pelmo
