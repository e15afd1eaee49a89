// The store and the engine as the controllers reach them: registered in the global
// container by whoever owns them (the program, a test), without handing over ownership.
#pragma once

#include <memory>

#include "di/Container.h"
#include "engine/EngineApi.h"
#include "nav/NavigationService.h"
#include "store/Store.h"

namespace kiosk {

template <class T>
std::shared_ptr<T> unowned(T& instance) {
  return std::shared_ptr<T>(&instance, [](T*) {});
}

// Registers the store and the engine (both must outlive their use through the container).
inline void registerAppServices(Store& store, EngineApi& engine) {
  Container::global().put<Store>(unowned(store));
  Container::global().put<EngineApi>(unowned(engine));
}

// The root router registered by the root page, or none.
inline AppRouter* globalRouter() {
  auto navigation = Container::global().find<NavigationService>();
  return navigation ? navigation->context() : nullptr;
}

// A controller of the container: the registered instance, else one made and registered now.
template <class T>
T& controller() {
  auto found = Container::global().find<T>();
  if (!found) {
    found = std::make_shared<T>();
    Container::global().put<T>(found);
  }
  return *found;
}

}  // namespace kiosk
