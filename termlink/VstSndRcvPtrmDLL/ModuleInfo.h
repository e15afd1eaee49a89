// Identity of the link library: the module name that names its INI and log files,
// and the version text of its start line.
#pragma once

namespace vst {

inline constexpr const char* kModuleName = "VstSndRcvPtrmDLL";
inline constexpr const char* kModuleVersion = "V1.0.1.14_20221025";

// The module name, for callers that only see the library through its symbols.
const char* ModuleName();

}  // namespace vst
