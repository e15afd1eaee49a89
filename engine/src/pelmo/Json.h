// The engine's dynamic value: params, response maps, events and binding maps.
//
// Keys keep their insertion order so that printed maps and the call log read in the
// order the engine wrote them ("common" before "content", "resCode" before "resMessage").
#pragma once

#include <nlohmann/json.hpp>

namespace pelmo {

using Json = nlohmann::ordered_json;

// An empty map with room for `entries`. A map keeps its entries in a vector whose entries
// are copied, values and all, whenever it grows (their keys are const, so they cannot be
// moved): a map built entry by entry gets its room first.
inline Json mapWithRoom(std::size_t entries) {
  Json map = Json::object();
  map.get_ref<Json::object_t&>().reserve(entries);
  return map;
}

}  // namespace pelmo
