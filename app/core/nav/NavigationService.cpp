/*
 * Forwards back and service-page pushes to the registered router; without one, nothing happens and
 * to returns false.
 */
#include "nav/NavigationService.h"

namespace kiosk {

void NavigationService::back() {
  if (router_) router_->pop();
}

bool NavigationService::to(const QString& component, const QVariantMap& props) {
  return router_ && router_->pushServicePage(component, props);
}

}  // namespace kiosk
