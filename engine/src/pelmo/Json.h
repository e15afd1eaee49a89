// The engine's dynamic value: params, response maps, events and binding maps.
//
// Keys keep their insertion order so that printed maps and the call log read in the
// order the engine wrote them ("common" before "content", "resCode" before "resMessage").
#pragma once

#include <nlohmann/json.hpp>

namespace pelmo {

using Json = nlohmann::ordered_json;

}  // namespace pelmo
