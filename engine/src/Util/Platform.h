// What the engine asks of the operating platform, behind one replaceable interface so
// tests can stand in for it. The facade's platform-call channel builds on the same
// seam. The installed platform is a plain pointer that the caller keeps alive; with
// none installed every question fails as "no platform". Engine thread only.
#pragma once

#include <stdexcept>
#include <string>

namespace pelmo {

class Platform {
 public:
  virtual ~Platform() = default;

  // The program's version text; throws when the platform cannot tell.
  virtual std::string versionName() = 0;

  // The installed platform, or nullptr.
  static Platform* current();
  // Installs a platform (nullptr removes it); returns the previous one.
  static Platform* install(Platform* platform);
};

}  // namespace pelmo
