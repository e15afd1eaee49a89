#include "Database/BusinessLogic/SaleBL.h"

namespace pelmo {

SaleBL& SaleBL::instance() {
  static SaleBL bl;
  return bl;
}

std::string SaleBL::toJsonTrackingInfoMark(const Json& mark) const {
  Json info = Json::object();
  if (mark.is_null() || (mark.is_string() && mark.get<std::string>() == "null"))
    info["mark"] = "";
  else
    info["mark"] = mark;
  return info.dump();
}

}  // namespace pelmo
