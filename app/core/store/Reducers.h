// The root reducer: pure; every action gives a new AppState, each part reacting only to its
// own update action.
#pragma once

#include "store/Actions.h"

namespace kiosk {

AppState appReducer(const AppState& state, const Action& action);

}  // namespace kiosk
