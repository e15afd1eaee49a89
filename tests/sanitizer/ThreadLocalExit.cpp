// Loads a module with a thread-local block placed where the leak checker's reading of
// glibc's blocks goes wrong (16 bytes past a page boundary), then ends. The program must end
// with status 0: no "Tracer caught signal 11" at exit, and no leak, since the block the
// module holds stays reachable.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <module>\n", argv[0]);
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto holdABlock = reinterpret_cast<void (*)()>(dlsym(module, "holdABlock"));
  if (holdABlock == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  // glibc takes the module's block for this thread at its first use, from the allocator's
  // smallest class, whose chunks follow one another 32 bytes apart: take chunks of that
  // class until the next one starts 16 bytes past a page boundary.
  std::vector<void*> taken;
  taken.reserve(4096);
  for (;;) {
    void* chunk = std::malloc(8);
    taken.push_back(chunk);
    if ((reinterpret_cast<std::uintptr_t>(chunk) + 32) % 4096 == 16) break;
    if (taken.size() == taken.capacity()) {
      std::fprintf(stderr, "the allocator never offered the address sought\n");
      return 2;
    }
  }
  holdABlock();
  for (void* chunk : taken) std::free(chunk);
  return 0;
}
