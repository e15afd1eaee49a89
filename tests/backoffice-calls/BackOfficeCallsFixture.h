// Shared set-up of the back-office call tests: the engine's domains installed, the
// process-wide server client pointed at a back-office simulator on free loopback ports and
// logged in, the preferences paired with store "S1" and terminal "T1", and helpers to run
// a client operation on the engine thread and to read what the simulator received.
#pragma once

#include <gtest/gtest.h>

#include <asio.hpp>
#include <string>

#include "BackOfficeSim.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Engine.h"
#include "EngineDomains.h"
#include "grpc/GRpcClient.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"

namespace pelmo::testing {

// Runs a client operation on the engine thread and waits for it; its error is rethrown.
template <class T>
T awaitOnEngine(asio::awaitable<T> work) {
  return asio::co_spawn(Engine::instance().executor(), std::move(work), asio::use_future).get();
}

class BackOfficeCallsTest : public ::testing::Test {
 protected:
  BackOfficeCallsTest() {
    installEngineDomains();
    pair("S1", "T1");
    SettingsWorld::prefs().setLoginId("clerk");
    onEngine([this] {
      gRpcClient().setUrl(sim_.grpcUrl());
      gRpcClient().setAuthUrl(sim_.authUrl());
    });
    const backoffice::Credentials c;
    EXPECT_TRUE(awaitOnEngine(gRpcClient().login(c.domain, c.id, c.password, c.userType)));
  }

  static void pair(const std::string& store, const std::string& terminal) {
    SettingsWorld::prefs().setStoreId(store);
    SettingsWorld::prefs().setStoreTerminalId(terminal);
  }

  Json call(const std::string& command, Json params = Json::object()) {
    return answerOf([&] { return Pelmo::invoke(command, params); });
  }

  // The last request the simulator received on the method, decoded.
  template <class Request>
  Request last(const std::string& method) const {
    const auto received = sim_.received(method);
    if (received.empty()) {
      ADD_FAILURE() << "nothing received on " << method;
      return Request();
    }
    return received.back().as<Request>();
  }

  backoffice::BackOfficeSim sim_;
};

}  // namespace pelmo::testing
