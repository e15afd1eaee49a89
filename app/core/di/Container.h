// The dependency container of the app's long-lived controllers and services: one instance
// per type, either put at once or made by its maker on first lookup.
//
// `global()` is the process's container; tests make their own or `reset` the global one.
// Qt thread only. A lookup of a type never put throws std::logic_error from `get`, gives
// nullptr from `find`.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace kiosk {

class Container {
 public:
  static Container& global();

  template <class T>
  void put(std::shared_ptr<T> instance) {
    entries_[typeid(T)] = Entry{std::move(instance), {}};
    order_.push_back(typeid(T).name());
  }
  template <class T>
  void lazyPut(std::function<std::shared_ptr<T>()> maker) {
    entries_[typeid(T)] = Entry{{}, [maker = std::move(maker)]() -> std::any { return maker(); }};
    order_.push_back(typeid(T).name());
  }
  template <class T>
  std::shared_ptr<T> find() {
    auto at = entries_.find(typeid(T));
    if (at == entries_.end()) return nullptr;
    if (!at->second.instance.has_value() && at->second.maker) {
      at->second.instance = at->second.maker();
    }
    if (!at->second.instance.has_value()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(at->second.instance);
  }
  template <class T>
  T& get() {
    auto found = find<T>();
    if (!found) throw std::logic_error(std::string("not in the container: ") + typeid(T).name());
    return *found;
  }
  template <class T>
  bool isMade() const {
    auto at = entries_.find(typeid(T));
    return at != entries_.end() && at->second.instance.has_value();
  }
  // Drops the entry of the type (a scoped instance whose owner went away).
  template <class T>
  void remove() {
    entries_.erase(typeid(T));
  }
  // Type names in the order they were registered.
  const std::vector<std::string>& registrationOrder() const { return order_; }
  void reset() {
    entries_.clear();
    order_.clear();
  }

 private:
  struct Entry {
    std::any instance;
    std::function<std::any()> maker;
  };
  std::map<std::type_index, Entry> entries_;
  std::vector<std::string> order_;
};

}  // namespace kiosk
