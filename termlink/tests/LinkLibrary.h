// The link library as its callers see it: the shared library loaded by file name and
// its twelve exports looked up by name. Loaded once per test process; the library's
// log folder is a temporary one, and receive waits are cut to two seconds unless the
// environment already says otherwise.
#pragma once

#include <string>

#include "VstSndRcvPtrmDLL/VstSndRcvPtrm.h"

namespace vst::test {

struct LinkLibrary {
  decltype(&::InitData) InitData;
  decltype(&::VSTSetData) VSTSetData;
  decltype(&::VSTGetData) VSTGetData;
  decltype(&::VSTGetDataRet) VSTGetDataRet;
  decltype(&::VSTStateGetData) VSTStateGetData;
  decltype(&::VSTStateGetDataRet) VSTStateGetDataRet;
  decltype(&::VSTTcpSend) VSTTcpSend;
  decltype(&::VSTTcpSendRcv) VSTTcpSendRcv;
  decltype(&::GetExitErrorCode) GetExitErrorCode;
  decltype(&::BmpToEncSign) BmpToEncSign;
  decltype(&::DecodeBASE64) DecodeBASE64;
  decltype(&::DecodeBASE64Bmp) DecodeBASE64Bmp;
  std::string logFolder;
};

// The loaded library; aborts the test process when it cannot be loaded.
const LinkLibrary& Lib();

}  // namespace vst::test
