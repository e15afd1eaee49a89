// Loads VstSndRcvPtrmDLL.dll by file name, as the kiosk does, binds every export by
// name, and runs one approval against the terminal simulator whose port is the
// first argument. Exit code 0 on success.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VstSndRcvPtrmDLL/VstSndRcvPtrm.h"

namespace {

// Counts every failed Check across binding and the exchange; main returns 1 whenever it is
// nonzero.
int failures = 0;

void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

template <typename F>
F Bind(HMODULE module, const char* name) {
  // A missing export yields a null pointer here, which Check records, and main stops at the
  // failure test before any bound pointer is called.
  FARPROC p = GetProcAddress(module, name);
  Check(p != nullptr, name);
  // The target type comes from decltype of the header's declaration, so each call below uses the
  // signature that the header gives.
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
    return 2;
  }
  const int port = std::atoi(argv[1]);
  // Loaded by bare file name, so Windows' normal DLL search order decides which copy is used.
  HMODULE module = LoadLibraryA("VstSndRcvPtrmDLL.dll");
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load VstSndRcvPtrmDLL.dll (%lu)\n", GetLastError());
    return 1;
  }
  auto initData = Bind<decltype(&InitData)>(module, "InitData");
  auto setData = Bind<decltype(&VSTSetData)>(module, "VSTSetData");
  auto getDataRet = Bind<decltype(&VSTGetDataRet)>(module, "VSTGetDataRet");
  auto sendRcv = Bind<decltype(&VSTTcpSendRcv)>(module, "VSTTcpSendRcv");
  // These exports are not called here, only checked for presence by name.
  const char* others[] = {"VSTGetData",   "VSTStateGetData",  "VSTStateGetDataRet",
                          "VSTTcpSend",   "GetExitErrorCode", "BmpToEncSign",
                          "DecodeBASE64", "DecodeBASE64Bmp"};
  for (const char* name : others) Check(GetProcAddress(module, name) != nullptr, name);
  // MAKEINTRESOURCEA(8) makes GetProcAddress look up by ordinal, so this passes only when ordinal
  // 8 resolves to the same address as the name VSTTcpSendRcv.
  Check(GetProcAddress(module, MAKEINTRESOURCEA(8)) ==
            reinterpret_cast<FARPROC>(reinterpret_cast<void*>(sendRcv)),
        "VSTTcpSendRcv is ordinal 8");
  // Stops before InitData if any export or the ordinal check failed.
  if (failures != 0) return 1;

  // InitData comes before the setData calls that fill the request fields; the amount set under
  // "0064" is read back from the reply below.
  initData();
  setData("0062", "0101");
  setData("0021", "01");
  setData("0064", "1100");
  setData("0094", "00");
  setData("0058", "2");
  const int result = sendRcv(1, "127.0.0.1", port, 30);
  std::printf("VSTTcpSendRcv = %d\n", result);
  Check(result == 1, "one reply telegram");
  // getDataRet reads fields from reply 1, which exists only when sendRcv returned 1.
  Check(std::strcmp(getDataRet(1, "0073"), "00") == 0, "response code 00");
  Check(std::strcmp(getDataRet(1, "0064"), "1100") == 0, "amount 1100");
  return failures == 0 ? 0 : 1;
}
