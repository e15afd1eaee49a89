// Seams of the sync domain tests: a recording platform implementation, a connectivity
// answer for the length of a scope, a domain that answers every method the same way, the
// simulator's scripted steps, and the fixture whose server list points at the simulator
// with the login state cleared.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Database/BusinessLogic/OperationBL.h"
#include "SyncFixture.h"
#include "Util/DeploymentConfig.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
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

inline constexpr const char* kDomains = "/api.v1.BusinessService/GetLoginDomains";
inline constexpr const char* kStores = "/api.v1.BusinessService/GetAvailableStores";
inline constexpr const char* kTerminals = "/api.v1.BusinessService/GetAvailableTerminals";
inline constexpr const char* kTerms = "/api.v1.BusinessService/GetTerms";

inline backoffice::Step statusStep(grpc::StatusCode code, std::string message) {
  backoffice::Step step;
  step.status = code;
  step.message = std::move(message);
  return step;
}

inline backoffice::Step resultStep(std::string code, std::string message) {
  backoffice::Step step;
  step.resCode = std::move(code);
  step.resMessage = std::move(message);
  return step;
}

inline backoffice::Step replyStep(std::string bytes) {
  backoffice::Step step;
  step.reply = std::move(bytes);
  return step;
}

class SyncCoreTest : public SyncTest {
 protected:
  SyncCoreTest() {
    onEngine([&] {
      // The development entry is the simulator; the other entries point nowhere useful.
      DeploymentConfig::set(std::nullopt,
                            {{"development", {sim_.authUrl(), sim_.grpcUrl()}},
                             {"kzDevelopment", {"http://127.0.0.1:1", "http://127.0.0.1:1"}}});
      serverRegion.clear();
      OperationBL& o = OperationBL::instance();
      o.setServerIndex(0);
      o.setUserType("");
      o.setLoginId("");
      o.setLoginPasswordNoSecurity();
      o.setLoginDomain("");
    });
  }
  ~SyncCoreTest() override {
    onEngine([] {
      DeploymentConfig::reset();
      serverRegion.clear();
    });
  }

  static MyPrefs& prefs() { return MyPrefs::instance(); }
  template <class F>
  static auto read(F fn) {
    return onEngine(std::move(fn));
  }
  void setDomains(std::vector<std::string> domains) {
    api::v1::LoginDomain reply;
    for (auto& d : domains) reply.mutable_content()->add_domain(d);
    sim_.setReply(kDomains, reply);
  }
  static std::string text(const Json& answer) { return answer.dump(); }
};

}  // namespace pelmo::testing
