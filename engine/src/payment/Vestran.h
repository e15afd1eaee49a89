// The binding to the payment-terminal link library (VstSndRcvPtrmDLL): four C exports
// reached by foreign calls.
//
// The library is loaded from the folder of the running program (its resolved executable
// path), never through the loader's search path, so no file planted elsewhere can stand in
// for it. It is loaded once per path, its exports looked up once, and it is never unloaded.
// A library that cannot be loaded or lacks an export raises std::runtime_error naming the
// path; nothing falls back to another file.
//
// The library holds one transaction at a time in process-wide maps, so an exchange (InitData,
// the request fields, the send and receive, the reply reads) runs as one job on the engine's
// worker pool, one job at a time; the coroutine resumes on the engine thread. Texts handed
// to the library are UTF-8; reply bytes are decoded from EUC-KR (CP949).
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmo::payment {

class Vestran {
 public:
  using Fields = std::vector<std::pair<std::string, std::string>>;

  static constexpr const char* kLibraryFile = "VstSndRcvPtrmDLL.so";

  struct Exchange {
    std::int32_t result = 0;  // > 0: reply telegrams; otherwise the library's error code
    Fields reply;             // the reply codes in their order; empty when result <= 0
  };

  // Where the library is loaded from: the running program's folder, unless replaced.
  static std::filesystem::path libraryPath();
  // Replaces the library file (a test seam for a missing library); none restores the default.
  static void setLibraryPath(std::optional<std::filesystem::path> path);

  // The foreign calls; callers outside `exchange` must not run two at once.
  static std::int32_t initData();
  static void setDataMap(const Fields& fields);
  static std::int32_t sendRcv(const std::string& address, std::int32_t port, std::int32_t timeout);
  static std::string getData(const std::string& key);
  static Fields getDataMap(const std::vector<std::string>& codes);

  // One whole transaction with the terminal program on the loopback address, offloaded.
  static asio::awaitable<Exchange> exchange(Fields request, std::vector<std::string> replyCodes,
                                            std::int32_t port, std::int32_t timeoutSeconds);

  // CP949 bytes to UTF-8; undecodable bytes become U+FFFD.
  static std::string decode(std::string_view bytes);
};

}  // namespace pelmo::payment
