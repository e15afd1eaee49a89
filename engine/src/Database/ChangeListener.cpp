/*
 * Handles count up from 0 and are never reused. Because the map is ordered by handle, `announce`
 * calls listeners in subscription order.
 */
#include "Database/ChangeListener.h"

namespace pelmo {

int ChangeListener::subscribe(Listener listener) {
  listeners_.emplace(nextHandle_, std::move(listener));
  return nextHandle_++;
}

void ChangeListener::unsubscribe(int handle) {
  listeners_.erase(handle);
}

void ChangeListener::announce(std::string_view table) const {
  for (const auto& [handle, listener] : listeners_) listener(table);
}

}  // namespace pelmo
