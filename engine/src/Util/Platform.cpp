/*
 * Holds the one installed platform pointer; `install` swaps it and returns the one it replaced.
 */
#include "Util/Platform.h"

namespace pelmo {
namespace {

Platform* installed = nullptr;

}  // namespace

Platform* Platform::current() {
  return installed;
}

Platform* Platform::install(Platform* platform) {
  Platform* previous = installed;
  installed = platform;
  return previous;
}

}  // namespace pelmo
