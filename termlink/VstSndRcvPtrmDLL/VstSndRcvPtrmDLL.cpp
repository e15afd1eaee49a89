// The library's application object and its C exports.
//
// The application object is built when the library is loaded: it starts the log
// writer, reads the master keys of the signature export, and creates the one trade
// controller that every export uses. No exception crosses the interface.
#include "VstSndRcvPtrm.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "Common/Log/VstLog.h"
#include "Common/TelegramMake/TelegramMake.h"
#include "Common/TelegramMake/TelegramMask.h"
#include "Common/TelegramMake/TelegramTables.h"
#include "Common/TradeMain/TradeMain.h"
#include "Common/Util/MasterKeys.h"
#include "ModuleInfo.h"

namespace vst {
namespace {

// The state code as it is stored: two characters, or two, a blank and two more.
constexpr std::size_t kMaxStateCode = 5;

class CVstSndRcvPtrmDLLApp {
 public:
  CVstSndRcvPtrmDLLApp() {
    LogInit(kModuleName);
    const std::string ini = DefaultLogFolder() + kModuleName + ".INI";
    m_masterKeys.Load(ini);
    // Once per process: the keys unwrap every terminal's working key.
    if (m_masterKeys.ExposedToOthers())
      VST_LOG(2, "CVstSndRcvPtrmDLLApp::CVstSndRcvPtrmDLLApp",
              "MASTER KEY FILE READABLE BY OTHERS (%s): allow its owner only", ini.c_str());
    m_controller = new CTradeMain();
    VST_LOG(1, "CVstSndRcvPtrmDLLApp::CVstSndRcvPtrmDLLApp", "VSTSNDRCVPTRM DLL %s START",
            kModuleVersion);
  }
  ~CVstSndRcvPtrmDLLApp() {
#ifndef _WIN32
    // A receive thread must not outlive the code it runs. (On Windows the process's
    // threads are gone before the library is detached at exit, and joining under the
    // loader's lock would never return.)
    m_controller->Shutdown();
#endif
  }
  CVstSndRcvPtrmDLLApp(const CVstSndRcvPtrmDLLApp&) = delete;
  CVstSndRcvPtrmDLLApp& operator=(const CVstSndRcvPtrmDLLApp&) = delete;

  CTradeMain& Controller() {
    return *m_controller;
  }
  const CMasterKeys& MasterKeys() const {
    return m_masterKeys;
  }

 private:
  CMasterKeys m_masterKeys;
  CTradeMain* m_controller = nullptr;  // lives as long as the process
};

CVstSndRcvPtrmDLLApp theApp;

// The texts the pointer-returning exports hand out: one per export and calling
// thread, valid until that thread's next call of the same export. A text shared by
// the process would be freed under a reader on another thread (the result receiver
// runs on the library's receive thread while the caller's thread reads too).
thread_local std::string t_dataRet;
thread_local std::string t_stateRet;

std::string_view Text(const char* p) {
  return p == nullptr ? std::string_view() : p;
}

// The most bytes a field may hold, for a key that is a field code or a field name.
std::size_t FieldCapacity(std::string_view key) {
  for (int row = 0; row < field::kCount; ++row) {
    if (key == kFieldTable[row].code || key == kFieldTable[row].name)
      return static_cast<std::size_t>(FieldLengthOf(row).size);
  }
  return 0;
}

const char* Remember(std::string& slot, std::string value) {
  slot = std::move(value);
  return slot.c_str();
}

template <typename F>
auto Guarded(F&& f, decltype(f()) onError) noexcept -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    VST_LOG(2, "VstSndRcvPtrmDLL", "UNEXPECTED FAILURE");
    return onError;
  }
}

}  // namespace
}  // namespace vst

using vst::theApp;

extern "C" {

int32_t InitData(void) {
  return vst::Guarded(
      [] {
        theApp.Controller().Reset();
        return 1;
      },
      1);
}

int32_t VSTSetData(const char* key, const char* value) {
  return vst::Guarded(
      [&] {
        const auto k = vst::Text(key);
        const auto v = vst::Text(value);
        VST_LOG(1, "VSTSetData", "KEY NAME(%s) VALUE(%s)", std::string(k).c_str(),
                vst::MaskFieldForLog(k, v).c_str());
        return theApp.Controller().MessageSetData(k, v);
      },
      0);
}

int32_t VSTGetData(int32_t index, const char* key, char* output) {
  return vst::Guarded(
      [&]() -> int32_t {
        const auto k = vst::Text(key);
        const std::string value = theApp.Controller().MessageGetData(index - 1, k, 0);
        if (value.empty()) return vst::kErrNoLayout;
        if (output == nullptr) return 0;
        const std::size_t n = std::min(value.size(), vst::FieldCapacity(k));
        std::memcpy(output, value.data(), n);
        return static_cast<int32_t>(n);
      },
      vst::kErrNoLayout);
}

const char* VSTGetDataRet(int32_t index, const char* key) {
  return vst::Guarded(
      [&] {
        return vst::Remember(vst::t_dataRet,
                             theApp.Controller().MessageGetData(index - 1, vst::Text(key), 0));
      },
      "");
}

int32_t VSTStateGetData(char* output) {
  return vst::Guarded(
      [&]() -> int32_t {
        const std::string value = theApp.Controller().StateGetData(vst::kStateKey);
        if (value.empty()) return vst::kErrNoLayout;
        if (output == nullptr) return 0;
        const std::size_t n = std::min(value.size(), vst::kMaxStateCode);
        std::memcpy(output, value.data(), n);
        return static_cast<int32_t>(n);
      },
      vst::kErrNoLayout);
}

const char* VSTStateGetDataRet(void) {
  return vst::Guarded(
      [] {
        return vst::Remember(vst::t_stateRet, theApp.Controller().StateGetData(vst::kStateKey));
      },
      "");
}

int32_t VSTTcpSend(int32_t keyType, const char* address, int32_t port, int32_t timeout,
                   VstWindowHandle window) {
  return vst::Guarded(
      [&] {
        auto& controller = theApp.Controller();
        const int connected = controller.TCPConnect(address, port, vst::EffectiveTimeout(timeout));
        if (connected < 0) {
          controller.TCPDisconnect();
          return connected;
        }
        return controller.TCPTradeSendData(keyType, timeout, static_cast<void*>(window));
      },
      vst::kErrNotOpen);
}

int32_t VSTTcpSendRcv(int32_t keyType, const char* address, int32_t port, int32_t timeout) {
  return vst::Guarded(
      [&] { return theApp.Controller().TCPTradeSndRcv(keyType, address, port, timeout); },
      vst::kErrNoReply);
}

int32_t GetExitErrorCode(void) {
  return theApp.Controller().ExitCode();
}

int32_t BmpToEncSign(const char* workingKey, const char* masterKeyIndex, const char* bitmapPath,
                     char* hashOutput, char* signOutput) {
  return vst::Guarded(
      [&] {
        std::array<char, vst::CVSTUtil::kHashText> hash{};
        std::array<char, vst::CVSTUtil::kMaxSignatureText> sign{};
        const char index = masterKeyIndex == nullptr ? '\0' : masterKeyIndex[0];
        return theApp.Controller().Util().BmpToEncSign(
            theApp.MasterKeys(), workingKey == nullptr ? "" : workingKey, index,
            bitmapPath == nullptr ? "" : bitmapPath,
            hashOutput != nullptr ? hashOutput : hash.data(),
            signOutput != nullptr ? signOutput : sign.data());
      },
      vst::CVSTUtil::kErrBitmapOpen);
}

int32_t DecodeBASE64(const char* text, int32_t length, char* hexOutput) {
  return vst::Guarded(
      [&] { return theApp.Controller().Base64Decode(text, length, nullptr, hexOutput); }, -1);
}

int32_t DecodeBASE64Bmp(const char* text, int32_t length, const char* filePath) {
  return vst::Guarded(
      [&] {
        return theApp.Controller().Base64Decode(text, length, filePath == nullptr ? "" : filePath,
                                                nullptr);
      },
      -1);
}

}  // extern "C"
