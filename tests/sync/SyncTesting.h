// Seams of the sync domain tests: a recording platform implementation, a connectivity
// answer for the length of a scope, and a domain that answers every method the same way.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"
#include "pelmo/PelmoPayApiPlatform.h"
#include "pelmo/Utils.h"
#include "sync/Connectivity.h"

namespace pelmo::testing {

// Installed for its lifetime, with the test run switched off so platform calls reach it.
// Records every call on the engine thread; answers 200 "success" unless told otherwise.
class RecordingPlatform {
 public:
  RecordingPlatform() {
    onEngine([&] {
      previous_ = PelmoPayApiPlatform::instance();
      PelmoPayApiPlatform::setInstance(impl_);
      Pelmo::overrideTestRun(false);
    });
  }
  ~RecordingPlatform() {
    onEngine([&] {
      Pelmo::overrideTestRun(std::nullopt);
      if (previous_) PelmoPayApiPlatform::setInstance(previous_);
    });
  }
  std::vector<Json> calls(const std::string& name) const {
    return onEngine([&] {
      std::vector<Json> out;
      for (const auto& [called, params] : impl_->calls)
        if (called == name) out.push_back(params);
      return out;
    });
  }
  void answer(const std::string& name, Json answer) {
    onEngine([&] { impl_->answers[name] = std::move(answer); });
  }

 private:
  struct Impl final : PelmoPayApiPlatform {
    asio::awaitable<Json> invokeMethod(std::string name, Json params) override {
      calls.emplace_back(name, std::move(params));
      const auto found = answers.find(name);
      Json answer = found != answers.end() ? found->second : Utils::bizResponse(200, "success");
      co_return answer;
    }
    std::vector<std::pair<std::string, Json>> calls;
    std::map<std::string, Json> answers;
  };
  std::shared_ptr<Impl> impl_ = std::make_shared<Impl>();
  std::shared_ptr<PelmoPayApiPlatform> previous_;
};

class ScopedConnectivity {
 public:
  explicit ScopedConnectivity(Connectivity::Query query) {
    onEngine([&] { previous_ = Connectivity::setQuery(std::move(query)); });
  }
  ~ScopedConnectivity() {
    onEngine([&] { Connectivity::setQuery(std::move(previous_)); });
  }

 private:
  Connectivity::Query previous_;
};

// Answers every method with the same response map and records the method names.
class AnsweringDomain final : public Domain {
 public:
  explicit AnsweringDomain(Json answer) : answer_(std::move(answer)) {}
  Answer invoke(const std::string& method, const Json&) override {
    methods.push_back(method);
    return answer_;
  }
  std::vector<std::string> methods;

 private:
  Json answer_;
};

}  // namespace pelmo::testing
