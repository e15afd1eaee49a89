// Test support for the payment bridge and the drivers: a POS database with payment methods,
// the preferences, a platform implementation that routes the card calls to the real drivers
// (as the in-process platform does) and records every call, the terminal simulator, and a
// listener on "PAY" that can answer the card page with "tender.processPayment".
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/ApprovalSrLogDao.h"
#include "TermSim.h"
#include "payment/ExtSend.h"
#include "payment/ReqDummy.h"
#include "payment/ReqVestranPtrm.h"
#include "payment/VanDrivers.h"
#include "pelmo/ApiException.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"
#include "pelmo/PelmoPayApiPlatform.h"
#include "pelmo/Utils.h"

namespace pelmo::testing {

// A terminal frame written with "^" for STX, "|" for FS and "$" for ETX, after STX the
// service code; the length field and the check byte are filled in.
inline std::string frame(std::string_view pattern) {
  std::string out;
  for (char c : pattern) out += c == '^' ? '\x02' : c == '|' ? '\x1c' : c == '$' ? '\x03' : c;
  char length[8];
  std::snprintf(length, sizeof length, "%04zu", out.size() + 5);
  out.insert(1, length);
  unsigned char check = 0;
  for (std::size_t i = 1; i < out.size(); ++i) check ^= static_cast<unsigned char>(out[i]);
  out += static_cast<char>(check | 0x20);
  return out;
}

struct PlatformCall {
  std::string name;
  Json params;
};

// Answers the platform calls of a card payment. "device.isK9" always answers 500 (not K9);
// otherwise scripted answers (per call name, in order) win; else "tender.readCard" reads a
// card, the approve and cancel calls run the driver of the transaction's payment type
// against the VAN result map, everything else answers 200.
class TestPayPlatform : public PelmoPayApiPlatform {
 public:
  static constexpr const char* kCardNumber = "9490121234567890";

  asio::awaitable<Json> invokeMethod(std::string name, Json params) override {
    // As the in-process platform answers: this is not the K9 device. Asked by the device
    // domain once installed; not part of a payment, so not recorded.
    if (name == "device.isK9") co_return Utils::bizResponse(500, "Not K9");
    calls.push_back({name, params});
    if (auto found = scripted.find(name); found != scripted.end() && !found->second.empty()) {
      Json answer = found->second.front();
      found->second.pop_front();
      if (answer.is_string()) throw std::runtime_error(answer.get<std::string>());
      co_return answer;
    }
    if (name == "ext.beginTransaction") {
      tranNo = params["common"]["tran_no"].get<std::string>();
      const auto& content = params["content"];
      vanType = content.is_object() && content.contains("appr_type")
                    ? BasBL::instance().getPaymentType(content["appr_type"].get<std::string>())
                    : std::nullopt;
      co_return Utils::bizResponse(200, "success");
    }
    if (name == "tender.readCard" && !eventOnRead.is_null())
      Pelmo::sendEvent("PLATFORM", eventOnRead);
    if (name == "tender.readCard")
      co_return Utils::bizResponse(
          200, "success",
          Json{{"cardNo", kCardNumber}, {"cardData", {{"track2", "9490121234567890=2912"}}}});
    if (name == "ext.approvePayment" || name == "ext.cancelPayment") {
      const bool approve = name == "ext.approvePayment";
      VanBase* driver = vanType ? payment::VanDrivers::forPaymentType(*vanType) : nullptr;
      if (!driver) co_return Utils::bizResponse(500, "No VAN driver");
      result = Json::object();
      result["appType"] = approve ? "1" : "2";
      result["totalAmount"] = params["amount"];
      // A failed exchange reaches the bridge as the call's error.
      const bool ok = approve ? co_await driver->approve(tranNo, params, result)
                              : co_await driver->cancel(tranNo, params, result);
      if (!ok)
        co_return Utils::bizResponse(
            500, result.value(approve ? "vanResMsg" : "vanPrintMsg", std::string()));
      Json content = {{"cardNo", result.value("cardNo", "")},
                      {"cardName", result.value("cardName", "")},
                      {"approvalNo", result["appNo"]},
                      {"approvalDate", result["appDate"]},
                      {"amount", result.value("totalAmount", Json(0))},
                      {"approvalResult", result}};
      co_return Utils::bizResponse(
          200, approve ? result.value("vanResMsg", "") : result.value("vanPrintMsg", ""), content);
    }
    co_return Utils::bizResponse(200, "success");
  }

  void listenEvents(EventCallback onEvent) override { events = std::move(onEvent); }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& call : calls) out.push_back(call.name);
    return out;
  }
  const PlatformCall* find(const std::string& name) const {
    for (const auto& call : calls)
      if (call.name == name) return &call;
    return nullptr;
  }

  std::vector<PlatformCall> calls;
  std::map<std::string, std::deque<Json>> scripted;
  std::string tranNo;
  std::optional<std::string> vanType;
  Json result;
  Json eventOnRead;  // raised as a "PLATFORM" event while a card is read
  EventCallback events;
};

class PaymentWorld {
 public:
  PaymentWorld() : platform(std::make_shared<TestPayPlatform>()) {
    ::setenv("VSTSNDRCV_RECV_TIMEOUT", "1", 1);
    ::setenv("VSTSNDRCV_LOG_DIR", libraryLog.path().c_str(), 1);
    onEngine([&] {
      world = std::make_unique<SettingsWorld>();
      world->basicData("PAY_MTHD", "KRB209", {{1, "1"}}, "PM-CARD", "Card");
      world->basicData("PAY_MTHD", "KRB208", {{1, "1"}}, "PM-KS", "Card with sign pad");
      world->basicData("PAY_MTHD", "100", {{1, "1"}}, "PM-DUMMY", "Demo card");
      PelmoPayApiPlatform::setInstance(platform);
      Pelmo::overrideTestRun(false);
      payment::ReqVestranPtrm::instance().setPort(sim.Port());
      payment::ExtSend::instance().settings().paymentWait = std::chrono::seconds(30);
      pay = Pelmo::listenEvent("PAY", [this](const Json& event) {
        payEvents.push_back(event);
        if (autoPay && event.value("type", "") == "showPage") {
          Json params = event;
          params.erase("type");
          params.update(payExtras);
          payment::ExtSend::instance().processPayment(params);
        }
      });
    });
  }
  ~PaymentWorld() {
    onEngine([&] {
      pay.cancel();
      Pelmo::closeEvent("PAY");
      Pelmo::overrideTestRun(std::nullopt);
      world.reset();
    });
  }

  // Runs a coroutine on the engine and waits for its value.
  template <class MakeWork>
  Json run(MakeWork makeWork) {
    return answerOf([&] { return Reply::spawn(Engine::instance().executor(), makeWork()); });
  }

  std::vector<entity::ApprovalSrLog> srRows() {
    return onEngine([&] { return world->db().approvalSrLogDao().findNotSynced(); });
  }

  // The simulator's finished sessions once there are `count` (it records a session when the
  // library has closed it, which may come just after the exchange returned); bounded wait.
  std::vector<termsim::Session> sessions(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto done = sim.Sessions();
    while (done.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      done = sim.Sessions();
    }
    return done;
  }

  std::vector<Json> events() {
    return onEngine([&] { return payEvents; });
  }

  struct Folder {
    Folder() { std::filesystem::create_directories(path_); }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / ("pelmo-vst-log-" + std::to_string(::getpid()));
  };

  Folder libraryLog;
  termsim::TermSim sim;
  std::shared_ptr<TestPayPlatform> platform;
  std::unique_ptr<SettingsWorld> world;
  EventSubscription pay;
  std::vector<Json> payEvents;
  bool autoPay = true;
  Json payExtras = Json::object();  // merged into the showPage values sent back
};

}  // namespace pelmo::testing
