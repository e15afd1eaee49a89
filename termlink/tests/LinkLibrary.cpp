/*
 * Loads the link library once per test process and fills a LinkLibrary with its exports, each
 * looked up by name with dlsym. Load first creates a per-process temporary log folder and
 * registers its removal at exit. It then points the library at that folder through the environment
 * and sets the receive wait to two seconds unless one is already set, since the overwrite flag is
 * 0. A failed load or a missing export aborts the process.
 */
#include "LinkLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vst::test {
namespace {

// Resolves one export into its typed slot. A missing symbol aborts at once, because a null pointer
// left in the slot would crash the first test that calls it.
template <typename F>
void Bind(void* handle, const char* name, F& slot) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "missing export %s\n", name);
    std::abort();
  }
  slot = reinterpret_cast<F>(symbol);
}

// The library's log folder, removed at exit whatever the tests' outcome.
const std::filesystem::path& LogFolder() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vst-export-tests-" + std::to_string(::getpid()));
  return folder;
}

void RemoveLogFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(LogFolder(), ignored);
}

LinkLibrary Load() {
  LinkLibrary lib;
  const auto& folder = LogFolder();
  std::filesystem::create_directories(folder);
  // Registered before the library is loaded, so it runs after the library's own exit
  // handlers, which may still write a last log line.
  std::atexit(RemoveLogFolder);
  lib.logFolder = folder.string();
  ::setenv("VSTSNDRCV_LOG_DIR", lib.logFolder.c_str(), 1);
  ::setenv("VSTSNDRCV_RECV_TIMEOUT", "2", 0);
  void* handle = dlopen(VST_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", VST_LIBRARY_PATH, dlerror());
    std::abort();
  }
  Bind(handle, "InitData", lib.InitData);
  Bind(handle, "VSTSetData", lib.VSTSetData);
  Bind(handle, "VSTGetData", lib.VSTGetData);
  Bind(handle, "VSTGetDataRet", lib.VSTGetDataRet);
  Bind(handle, "VSTStateGetData", lib.VSTStateGetData);
  Bind(handle, "VSTStateGetDataRet", lib.VSTStateGetDataRet);
  Bind(handle, "VSTTcpSend", lib.VSTTcpSend);
  Bind(handle, "VSTTcpSendRcv", lib.VSTTcpSendRcv);
  Bind(handle, "GetExitErrorCode", lib.GetExitErrorCode);
  Bind(handle, "BmpToEncSign", lib.BmpToEncSign);
  Bind(handle, "DecodeBASE64", lib.DecodeBASE64);
  Bind(handle, "DecodeBASE64Bmp", lib.DecodeBASE64Bmp);
  return lib;
}

}  // namespace

const LinkLibrary& Lib() {
  // As a function-local static, Load runs only on the first call, and C++ guarantees that this
  // first initialization happens once even when threads race to it.
  static const LinkLibrary lib = Load();
  return lib;
}

}  // namespace vst::test
