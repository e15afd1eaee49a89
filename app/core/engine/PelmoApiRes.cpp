/*
 * Serialises an engine answer for the app: a missing value becomes JSON null, and `init` starts a
 * result as a failure carrying the shared zero-code default error.
 */
#include "engine/PelmoApiRes.h"

namespace kiosk {

const PelmoApiError& PelmoApiError::defaultError() {
  static const PelmoApiError shared{};
  return shared;
}

pelmo::Json PelmoApiError::toJson() const {
  return {{"resMsg", resMsg.toStdString()}, {"resCode", resCode}};
}

PelmoApiRes PelmoApiRes::init() { return PelmoApiRes{std::nullopt, false, PelmoApiError::defaultError()}; }

pelmo::Json PelmoApiRes::toJson() const {
  return {{"value", value ? *value : pelmo::Json()}, {"isSuccess", isSuccess}, {"error", error.toJson()}};
}

}  // namespace kiosk
