#include "controllers/LoginController.h"

#include "di/AppServices.h"

namespace kiosk {

LoginController::LoginController(QObject* parent) : QObject(parent) {}

LoginController& LoginController::to() {
  return controller<LoginController>();
}

void LoginController::onShowStores(const pelmo::Json& list) {
  stores = list;
  showStores = true;
  emit changed();
}

void LoginController::onShowTerminals(const pelmo::Json& list) {
  terminals = list;
  showTerminals = true;
  emit changed();
}

void LoginController::onSelectedStore(const pelmo::Json& store) {
  selectedStore = store.is_object() ? store : pelmo::Json::object();
  emit changed();
}

void LoginController::onSelectedTerminal(const pelmo::Json& terminal) {
  selectedTerminal = terminal.is_object() ? terminal : pelmo::Json::object();
  emit changed();
}

}  // namespace kiosk
