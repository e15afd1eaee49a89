// A broadcast of table names: the access objects that announce their writes send the table
// name here after each write. Listeners are called synchronously, in the order they
// subscribed; with none subscribed an announcement is dropped. Engine thread only.
#pragma once

#include <functional>
#include <map>
#include <string_view>

namespace pelmo {

class ChangeListener {
 public:
  using Listener = std::function<void(std::string_view table)>;

  // Returns a handle for `unsubscribe`.
  int subscribe(Listener listener);
  void unsubscribe(int handle);
  void announce(std::string_view table) const;

 private:
  std::map<int, Listener> listeners_;
  int nextHandle_ = 0;
};

}  // namespace pelmo
