// Object keys of item pictures and their local copies.
//
// A key ("<store id>/<item id>_<file name>") comes from the app and from the server, and
// names a file that is deleted and rewritten, so it is checked before anything touches the
// disk or the network: only relative keys of "/"-separated segments, none empty, "." or
// "..", and no backslash, NUL or other control character; the joined path must lie inside
// the image folder. A picture's file name (the last part of a key built here) must not hold
// "/", "\", ".." or control characters either. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmo::item {

class ImageKey {
 public:
  static bool isValidKey(std::string_view key);
  static bool isValidFileName(std::string_view fileName);
  // imageDir + key when the key is valid and the result stays inside imageDir; else none.
  static std::optional<std::string> localPath(std::string_view imageDir, std::string_view key);
};

}  // namespace pelmo::item
