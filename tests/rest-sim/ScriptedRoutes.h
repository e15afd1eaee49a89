// Per-route scripts shared by the REST simulators: replies queued for a route are played
// before the simulator's own answer, each for a given number of requests (or forever).
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "HttpSim.h"

namespace restsim {

class ScriptedRoutes {
 public:
  static constexpr int kForever = -1;

  void script(const std::string& route, HttpReply reply, int times = 1) {
    queue_[route].push_back({std::move(reply), times});
  }
  // The next scripted reply of the route, when one is queued.
  std::optional<HttpReply> take(const std::string& route) {
    auto it = queue_.find(route);
    if (it == queue_.end() || it->second.empty()) return std::nullopt;
    auto& front = it->second.front();
    HttpReply reply = front.reply;
    if (front.times != kForever && --front.times <= 0) it->second.pop_front();
    return reply;
  }
  void clear() { queue_.clear(); }

 private:
  struct Entry {
    HttpReply reply;
    int times;
  };
  std::map<std::string, std::deque<Entry>> queue_;
};

}  // namespace restsim
