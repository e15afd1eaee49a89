#include "ModuleInfo.h"

namespace vst {

const char* ModuleName() { return kModuleName; }

}  // namespace vst
