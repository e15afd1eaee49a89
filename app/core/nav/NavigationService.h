// The global navigation context: the root router, registered by the root page when it
// first starts, used by controllers and popups that have no screen context of their own.
// Qt thread only.
#pragma once

#include <QPointer>

#include "nav/AppRouter.h"

namespace kiosk {

class NavigationService {
 public:
  void registerContext(AppRouter* router) { router_ = router; }
  AppRouter* context() const { return router_.data(); }

  // Pops the top-most route; nothing without a context.
  void back();
  // Pushes a page above the current page; it goes with that page.
  bool to(const QString& component, const QVariantMap& props = {});

 private:
  QPointer<AppRouter> router_;
};

}  // namespace kiosk
