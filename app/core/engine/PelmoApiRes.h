// The app's view of one engine answer: the content, a success flag and the error code and
// message. Built fresh for each call; `PelmoApiError::defaultError` is shared and constant.
#pragma once

#include <QString>
#include <optional>

#include "pelmo/Json.h"

namespace kiosk {

struct PelmoApiError {
  QString resMsg;
  int resCode = 0;

  static const PelmoApiError& defaultError();
  pelmo::Json toJson() const;
  bool operator==(const PelmoApiError&) const = default;
};

struct PelmoApiRes {
  std::optional<pelmo::Json> value;
  bool isSuccess = false;
  PelmoApiError error;

  static PelmoApiRes init();
  pelmo::Json toJson() const;
};

}  // namespace kiosk
