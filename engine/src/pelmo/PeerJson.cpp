#include "pelmo/PeerJson.h"

namespace pelmo {
namespace {

// Thrown from the parser's callback: the parse stops at the first container too deep
// instead of reading the rest of a large text only to drop it.
struct TooDeep {};

}  // namespace

Json parsePeerJson(std::string_view text, bool* tooDeep, int maxDepth) {
  if (tooDeep) *tooDeep = false;
  // The depth handed to the callback counts the containers around the one starting.
  const Json::parser_callback_t refuseDeep = [maxDepth](int depth, Json::parse_event_t event,
                                                        Json&) {
    if ((event == Json::parse_event_t::object_start ||
         event == Json::parse_event_t::array_start) &&
        depth >= maxDepth)
      throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text, refuseDeep, false);
  } catch (const TooDeep&) {
    if (tooDeep) *tooDeep = true;
    return Json(Json::value_t::discarded);
  }
}

}  // namespace pelmo
