// A module loaded at run time whose thread-local block holds the only pointer to a heap
// block, as Qt's plugins and the sound stack hold theirs.
#include <cstdlib>

namespace {
thread_local void* held = nullptr;
}

extern "C" void holdABlock() {
  held = std::malloc(64);
}
