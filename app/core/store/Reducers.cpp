/*
 * Combines three slice reducers into one app reducer. Each slice reacts only to its own update
 * action, replacing just the fields that action carries.
 */
#include "store/Reducers.h"

namespace kiosk {
namespace {

// Fields the update leaves empty keep their current value.
PelmoState _pelmoReducer(const PelmoState& state, const Action& action) {
  const auto* update = std::get_if<UpdatePelmoStateAction>(&action);
  if (!update) return state;
  return PelmoState{update->paymentMethods.value_or(state.paymentMethods),
                    update->settings.value_or(state.settings)};
}

// Items and categories are replaced independently, and an absent field keeps its current value.
MenuState _menuReducer(const MenuState& state, const Action& action) {
  const auto* update = std::get_if<UpdateMenuStateAction>(&action);
  if (!update) return state;
  return MenuState{update->items.value_or(state.items),
                   update->categories.value_or(state.categories)};
}

// Returns the admin slice unchanged for every action.
AdminState _adminReducer(const AdminState& state, const Action&) { return state; }

}  // namespace

// Each slice is given the same action.
AppState appReducer(const AppState& state, const Action& action) {
  return AppState{_pelmoReducer(state.pelmoState, action), _menuReducer(state.menuState, action),
                  _adminReducer(state.adminState, action)};
}

}  // namespace kiosk
