#include "payment/Vestran.h"

#include <dlfcn.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <stdexcept>

#include "Engine.h"

namespace pelmo::payment {
namespace {

struct Exports {
  std::int32_t (*InitData)();
  std::int32_t (*VSTSetData)(const char*, const char*);
  std::int32_t (*VSTTcpSendRcv)(std::int32_t, const char*, std::int32_t, std::int32_t);
  const char* (*VSTGetDataRet)(std::int32_t, const char*);
};

// Guards the loader state and serialises the foreign calls: the library keeps one
// transaction's maps for the whole process.
std::mutex& libraryMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::optional<std::filesystem::path>& pathOverride() {
  static auto* path = new std::optional<std::filesystem::path>();
  return *path;
}

std::filesystem::path programFolder() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    throw std::runtime_error("Cannot find the running program's folder: " + error.message());
  return self.parent_path();
}

const std::filesystem::path& defaultLibraryPath() {
  static const std::filesystem::path path = programFolder() / Vestran::kLibraryFile;
  return path;
}

template <class F>
F lookUp(void* handle, const char* name, const std::filesystem::path& path) {
  void* symbol = ::dlsym(handle, name);
  if (!symbol)
    throw std::runtime_error("The terminal link library " + path.string() + " has no export " +
                             name);
  return reinterpret_cast<F>(symbol);
}

// The exports of the library at the current path, loaded on first use and kept for the
// life of the process. Caller holds libraryMutex().
const Exports& exports() {
  static auto* loaded = new std::map<std::filesystem::path, Exports>();
  // Asked for on every foreign call: the library used last is known by its text, without
  // copying the path or comparing it part by part.
  static auto* lastPath = new std::string();
  static const Exports* last = nullptr;
  const std::filesystem::path& path = pathOverride() ? *pathOverride() : defaultLibraryPath();
  if (last && path.native() == *lastPath) return *last;
  if (auto found = loaded->find(path); found != loaded->end()) {
    *lastPath = path.native();
    last = &found->second;
    return found->second;
  }
  if (!path.is_absolute())
    throw std::runtime_error("The terminal link library path is not absolute: " + path.string());
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    throw std::runtime_error("Cannot load the terminal link library " + path.string() +
                             (why ? std::string(": ") + why : std::string()));
  }
  Exports e{};
  e.InitData = lookUp<decltype(e.InitData)>(handle, "InitData", path);
  e.VSTSetData = lookUp<decltype(e.VSTSetData)>(handle, "VSTSetData", path);
  e.VSTTcpSendRcv = lookUp<decltype(e.VSTTcpSendRcv)>(handle, "VSTTcpSendRcv", path);
  e.VSTGetDataRet = lookUp<decltype(e.VSTGetDataRet)>(handle, "VSTGetDataRet", path);
  const Exports& added = loaded->emplace(path, e).first->second;
  *lastPath = path.native();
  last = &added;
  return added;
}

}  // namespace

std::filesystem::path Vestran::libraryPath() {
  if (pathOverride()) return *pathOverride();
  return defaultLibraryPath();
}

void Vestran::setLibraryPath(std::optional<std::filesystem::path> path) {
  std::lock_guard lock(libraryMutex());
  pathOverride() = std::move(path);
}

std::int32_t Vestran::initData() {
  return exports().InitData();
}

void Vestran::setDataMap(const Fields& fields) {
  const Exports& e = exports();
  for (const auto& [key, value] : fields) e.VSTSetData(key.c_str(), value.c_str());
}

std::int32_t Vestran::sendRcv(const std::string& address, std::int32_t port, std::int32_t timeout) {
  return exports().VSTTcpSendRcv(1, address.c_str(), port, timeout);
}

std::string Vestran::getData(const std::string& key) {
  const char* bytes = exports().VSTGetDataRet(1, key.c_str());
  return bytes ? decode(bytes) : std::string();
}

Vestran::Fields Vestran::getDataMap(const std::vector<std::string>& codes) {
  Fields fields;
  for (const auto& code : codes) fields.emplace_back(code, getData(code));
  return fields;
}

asio::awaitable<Vestran::Exchange> Vestran::exchange(Fields request,
                                                     std::vector<std::string> replyCodes,
                                                     std::int32_t port,
                                                     std::int32_t timeoutSeconds) {
  auto job = [request = std::move(request), replyCodes = std::move(replyCodes), port,
              timeoutSeconds] {
    std::lock_guard lock(libraryMutex());
    Exchange done;
    initData();
    setDataMap(request);
    done.result = sendRcv("127.0.0.1", port, timeoutSeconds);
    if (done.result > 0) done.reply = getDataMap(replyCodes);
    return done;
  };
  co_return co_await offload(std::move(job));
}

namespace {

// The calling thread's descriptor from CP949 to UTF-8, opened on first use (opening one
// costs more than converting a field); none when the system cannot convert.
std::optional<iconv_t> cp949ToUtf8() {
  struct Descriptor {
    iconv_t cd = ::iconv_open("UTF-8", "CP949");
    ~Descriptor() {
      if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
    }
  };
  thread_local Descriptor descriptor;
  if (descriptor.cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  return descriptor.cd;
}

}  // namespace

std::string Vestran::decode(std::string_view bytes) {
  std::string out;
  if (bytes.empty()) return out;
  const std::optional<iconv_t> descriptor = cp949ToUtf8();
  if (!descriptor) return std::string(bytes);
  iconv_t cd = *descriptor;
  // Back to the initial state, whatever the previous field left.
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(bytes);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";  // a byte that is no CP949 text
      ++inPtr;
      --inLeft;
    }
  }
  return out;
}

}  // namespace pelmo::payment
