/*
 * Subscribes to the engine's "STATE_CHANGE" and "NOTICE" streams through the container's
 * `EngineApi`, with this controller as the listener's owner. Notices are only printed. State
 * changes go to `onStateChange`, which reacts to the event's "state" text and, after a menu
 * download, reloads categories then items before pruning the cart.
 */
#include "controllers/PelmoController.h"

#include <iostream>

#include "controllers/AdminController.h"
#include "controllers/CartController.h"
#include "di/AppServices.h"

namespace kiosk {
namespace {

void print(const std::string& line) {
  std::cout << line << std::endl;
}

std::string eventText(const pelmo::Json& event) {
  // Written on one line, with no indent; invalid UTF-8 in strings is replaced instead of making
  // `dump` throw.
  return event.dump(-1, ' ', false, pelmo::Json::error_handler_t::replace);
}

}  // namespace

PelmoController::PelmoController(QObject* parent) : QObject(parent) {}

PelmoController& PelmoController::to() {
  return controller<PelmoController>();
}

void PelmoController::setStateChange() {
  print("setStateChange");
  Container::global().get<EngineApi>().listen(
      QStringLiteral("STATE_CHANGE"), this,
      [this](const pelmo::Json& event) { onStateChange(event); });
}

void PelmoController::setNotice() {
  Container::global().get<EngineApi>().listen(
      QStringLiteral("NOTICE"), this,
      [](const pelmo::Json& event) { print("Notice: " + eventText(event)); });
}

QCoro::Task<> PelmoController::onStateChange(pelmo::Json event) {
  print("StateChange: " + eventText(event));
  // A non-object event, a missing "state" or a non-text one ends the coroutine quietly; e.g.
  // {"state": 3} does nothing.
  const pelmo::Json* state =
      event.is_object() && event.contains("state") ? &event["state"] : nullptr;
  if (!state || !state->is_string()) co_return;
  const std::string name = state->get<std::string>();
  if (name == "pause" || name == "resume") {
    AdminController::to().checkTerminalState();
    co_return;
  }
  if (name != "menuDownload") co_return;
  Store& store = Container::global().get<Store>();
  // Categories are awaited before items are requested, and `removeSoldOutItems` runs only after
  // both dispatches have been awaited.
  Action categories = GetCategoriesAction();
  co_await store.dispatch(std::move(categories));
  Action items = GetItemsAction();
  co_await store.dispatch(std::move(items));
  CartController::to().removeSoldOutItems();
}

}  // namespace kiosk
